/*
 * Builds a modal dialog whose boxes mirror the fields of a CadastroFornecedor. What the user types
 * passes through a filter or a mask and lands at once in the matching field, while mostra carries
 * the fields back into the boxes after a lookup or a save. An event filter on the boxes turns
 * focus changes into calls on the logic object, so the order in which the user leaves the boxes
 * drives the lookup and the fax copy. The dialog keeps only a reference to the logic object, which
 * therefore has to outlive it.
 */
#include "partners/ui/Frm_Fornecedor.h"

#include "base/ui/CentralizaJanela.h"
#include "partners/ui/Frm_Cliente_Temporario.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The labels of the boxes the supplier needs are red.
QLabel* rotuloFornecedor(const char* texto, bool vermelho, QWidget* pai) {
    // Captions are read as UTF-8 because some hold accents, such as "Razão Social:"; the object
    // names are plain ASCII and go through fromLatin1.
    auto* l = new QLabel(QString::fromUtf8(texto), pai);
    if (vermelho)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

QLineEdit* caixaFornecedor(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(limite);
    return e;
}

CaixaMascarada* mascaradaFornecedor(const char* nome, std::function<QString(int)> mascara, QWidget* pai) {
    auto* e = new CaixaMascarada(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // The mask rule is a public member rather than a constructor argument, so it is set here,
    // before mostra gives the box its first digits.
    e->mascara = std::move(mascara);
    return e;
}

// A filtered box rewrites what was typed or pasted, the caret kept where the typing left it.
void filtra(QLineEdit* caixa, std::function<QString(const QString&)> filtro, std::function<void(const QString&)> guarda) {
    // textEdited fires for the user's edits but not for setText, so the rewrite below does not
    // call this handler again and mostra does not write back into the fields. The box is also the
    // context object, so the connection ends with it.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa, filtro = std::move(filtro), guarda = std::move(guarda)](const QString& t) {
        const QString f = filtro(t);
        if (f != t) {
            // setText sends the caret to the end, so its place is worked out first: the caret
            // moves back by as many characters as the filter dropped. Typing "a" between the 2 and
            // the 3 of "123" gives "12a3" with the caret at 3; the digits filter returns "123",
            // and 3 - (4 - 3) puts the caret at 2. A filter that only changes case leaves it where
            // it was.
            const int pos = caixa->cursorPosition() - static_cast<int>(t.size() - f.size());
            caixa->setText(f);
            caixa->setCursorPosition(qBound(0, pos, static_cast<int>(f.size())));
        }
        // The field takes the filtered text even when nothing had to be rewritten, so an accepted
        // edit reaches it too.
        guarda(f);
    });
}

} // namespace

// CustomizeWindowHint switches off the default title bar buttons, leaving the title and the close
// button named here. The boxes must exist before they are laid out, wired and filled, so mostra
// comes near the end.
Frm_Fornecedor::Frm_Fornecedor(CadastroFornecedor& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    using C = CadastroFornecedor;
    setObjectName(QStringLiteral("Frm_Fornecedor"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    // The CNPJ and CEP masks ignore the digit count; the two phone boxes pass it on, as their mask
    // depends on it.
    Msk_CNPJ = mascaradaFornecedor("Msk_CNPJ", [](int) { return MascaraFornecedor::CNPJ; }, this);
    Msk_IE = caixaFornecedor("Msk_IE", C::LimIE, this);
    Txt_IM = caixaFornecedor("Txt_IM", C::LimIM, this);
    Txt_RS = caixaFornecedor("Txt_RS", C::LimRS, this);
    Txt_Endereco = caixaFornecedor("Txt_Endereco", C::LimEndereco, this);
    Txt_N = caixaFornecedor("Txt_N", C::LimNumero, this);
    Txt_Compl = caixaFornecedor("Txt_Compl", C::LimComplemento, this);
    Txt_Bairro = caixaFornecedor("Txt_Bairro", C::LimBairro, this);
    Txt_Cidade = caixaFornecedor("Txt_Cidade", C::LimCidade, this);
    Txt_UF = caixaFornecedor("Txt_UF", C::LimUF, this);
    Txt_CodIBGE = caixaFornecedor("Txt_CodIBGE", C::LimCodMunicipio, this);
    Msk_CEP = mascaradaFornecedor("Msk_CEP", [](int) { return MascaraFornecedor::CEP; }, this);
    Msk_Fone = mascaradaFornecedor("Msk_Fone", [](int n) { return MascaraFornecedor::fone(n); }, this);
    Msk_Fax = mascaradaFornecedor("Msk_Fax", [](int n) { return MascaraFornecedor::fone(n); }, this);
    Txt_Resp = caixaFornecedor("Txt_Resp", C::LimContato, this);
    Txt_Email = caixaFornecedor("Txt_Email", C::LimEmail, this);
    Txt_Suframa = caixaFornecedor("Txt_Suframa", C::LimSuframa, this);

    auto* g = new QGridLayout;
    int linha = 0;
    // Places a caption and its box side by side in the current row. `linha` is captured by
    // reference, so each ++linha moves the calls that follow. With coluna 0 and largura 5 the
    // caption takes column 0 and the box columns 1 to 5, the full width of the three pairs.
    const auto poe = [&](int coluna, const char* texto, bool vermelho, QWidget* caixa, int largura = 1) {
        g->addWidget(rotuloFornecedor(texto, vermelho, this), linha, coluna);
        g->addWidget(caixa, linha, coluna + 1, 1, largura);
    };
    poe(0, "CNPJ:", true, Msk_CNPJ);
    poe(2, "I.E.:", true, Msk_IE);
    poe(4, "I.M.:", false, Txt_IM);
    ++linha;
    poe(0, "Razão Social:", true, Txt_RS, 5);
    ++linha;
    poe(0, "Endereço:", true, Txt_Endereco, 5);
    ++linha;
    poe(0, "Número:", true, Txt_N);
    poe(2, "Compl.:", true, Txt_Compl);
    poe(4, "Bairro:", true, Txt_Bairro);
    ++linha;
    poe(0, "Cidade:", true, Txt_Cidade);
    poe(2, "UF:", true, Txt_UF);
    poe(4, "Cod. Municipio:", true, Txt_CodIBGE);
    ++linha;
    poe(0, "CEP:", true, Msk_CEP);
    poe(2, "Fone:", false, Msk_Fone);
    poe(4, "Fax:", false, Msk_Fax);
    ++linha;
    poe(0, "Responsável:", false, Txt_Resp, 5);
    ++linha;
    poe(0, "e-mail:", false, Txt_Email, 3);
    poe(4, "Cod. SUFRAMA:", false, Txt_Suframa);

    Cmd_Gravar = new QPushButton(QStringLiteral("&Gravar"), this);
    Cmd_Gravar->setObjectName(QStringLiteral("Cmd_Gravar"));
    Cmd_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    Cmd_Sair->setObjectName(QStringLiteral("Cmd_Sair"));
    // No button is the default: Enter in a box does not save.
    for (QPushButton* b : {Cmd_Gravar, Cmd_Sair}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, so clearing the
        // default flag alone would still let Enter press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* controles = new QGroupBox(QStringLiteral("Controles:"), this);
    auto* botoes = new QHBoxLayout(controles);
    botoes->addStretch();
    botoes->addWidget(Cmd_Gravar);
    botoes->addWidget(Cmd_Sair);

    // Each box wide enough for its whole mask or code.
    const auto largura = [](QLineEdit* caixa, const char* modelo) {
        // Measured in the box's own font, so the minimum follows the font in use. It has to be set
        // before sizeHint is read for the resize below.
        caixa->setMinimumWidth(caixa->fontMetrics().horizontalAdvance(QString::fromLatin1(modelo)) + 16);
    };
    largura(Msk_CNPJ, "00.000.000/0000-00");
    largura(Msk_IE, "00000000000000");
    largura(Txt_IM, "000000000000000");
    largura(Msk_CEP, "00.000-000");
    largura(Msk_Fone, "(00) 00000-0000");
    largura(Msk_Fax, "(00) 00000-0000");
    largura(Txt_Cidade, "SAO JOSE DOS CAMPOS");
    largura(Txt_Bairro, "JARDIM DAS FLORES");
    largura(Txt_CodIBGE, "0000000");
    largura(Txt_Suframa, "000000000");

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(g);
    tudo->addWidget(controles);

    // Each box is paired with one field, and the filter takes the same limit as the box's maximum
    // length. Change both together.
    filtra(Msk_IE, [](const QString& t) { return C::soNumeros(t, C::LimIE); }, [this](const QString& t) { m_logica.ie = t; });
    filtra(Txt_IM, [](const QString& t) { return C::soNumeros(t, C::LimIM); }, [this](const QString& t) { m_logica.im = t; });
    filtra(Txt_N, [](const QString& t) { return C::soNumeros(t, C::LimNumero); }, [this](const QString& t) { m_logica.numero = t; });
    filtra(Txt_CodIBGE, [](const QString& t) { return C::soNumeros(t, C::LimCodMunicipio); },
           [this](const QString& t) { m_logica.codMunicipio = t; });
    filtra(Txt_Suframa, [](const QString& t) { return C::soNumeros(t, C::LimSuframa); },
           [this](const QString& t) { m_logica.suframa = t; });
    filtra(Txt_RS, [](const QString& t) { return C::maiusculas(t, C::LimRS); }, [this](const QString& t) { m_logica.rs = t; });
    filtra(Txt_Endereco, [](const QString& t) { return C::maiusculas(t, C::LimEndereco); },
           [this](const QString& t) { m_logica.endereco = t; });
    filtra(Txt_Compl, [](const QString& t) { return C::maiusculas(t, C::LimComplemento); },
           [this](const QString& t) { m_logica.complemento = t; });
    filtra(Txt_Bairro, [](const QString& t) { return C::maiusculas(t, C::LimBairro); },
           [this](const QString& t) { m_logica.bairro = t; });
    filtra(Txt_Cidade, [](const QString& t) { return C::maiusculas(t, C::LimCidade); },
           [this](const QString& t) { m_logica.cidade = t; });
    filtra(Txt_UF, [](const QString& t) { return C::maiusculas(t, C::LimUF); }, [this](const QString& t) { m_logica.uf = t; });
    filtra(Txt_Resp, [](const QString& t) { return C::maiusculas(t, C::LimContato); },
           [this](const QString& t) { m_logica.contato = t; });
    // The e-mail is only cut to its limit; its case stays as typed.
    filtra(Txt_Email, [](const QString& t) { return t.left(C::LimEmail); }, [this](const QString& t) { m_logica.email = t; });
    // The masked boxes report bare digits, so these fields hold no mask punctuation.
    connect(Msk_CNPJ, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.cnpj = d; });
    connect(Msk_CEP, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.cep = d; });
    connect(Msk_Fone, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.fone = d; });
    connect(Msk_Fax, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.fax = d; });

    // findChildren sees only boxes that already exist, so this must follow their creation. Masked
    // boxes are included, since CaixaMascarada derives from QLineEdit.
    for (QWidget* w : findChildren<QLineEdit*>())
        w->installEventFilter(this);

    connect(Cmd_Gravar, &QPushButton::clicked, this, [this] {
        // Only a true answer reloads the boxes and starts again at the CNPJ. On false the typed
        // text stays in place for the user to correct.
        if (m_logica.Cmd_Gravar_Click()) {
            mostra();
            Msk_CNPJ->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(Cmd_Sair, &QPushButton::clicked, this, &QDialog::close);

    mostra();
    // 7965 x 4725 twips at 96 dpi, or what the boxes need.
    resize(sizeHint().expandedTo(QSize(531, 315)));
    // Runs after the resize, so that it works with the window's final size.
    CentralizaJanela(*this);
    Msk_CNPJ->setFocus(Qt::OtherFocusReason);
}

// Copies every field into its box without running the filters, as setText raises no textEdited. A
// value longer than the box's limit shows cut while the field keeps it whole.
void Frm_Fornecedor::mostra() {
    Msk_CNPJ->defineDigitos(m_logica.cnpj);
    Msk_IE->setText(m_logica.ie);
    Txt_IM->setText(m_logica.im);
    Txt_RS->setText(m_logica.rs);
    Txt_Endereco->setText(m_logica.endereco);
    Txt_N->setText(m_logica.numero);
    Txt_Compl->setText(m_logica.complemento);
    Txt_Bairro->setText(m_logica.bairro);
    Txt_Cidade->setText(m_logica.cidade);
    Txt_UF->setText(m_logica.uf);
    Txt_CodIBGE->setText(m_logica.codMunicipio);
    Msk_CEP->defineDigitos(m_logica.cep);
    Msk_Fone->defineDigitos(m_logica.fone);
    Msk_Fax->defineDigitos(m_logica.fax);
    Txt_Resp->setText(m_logica.contato);
    Txt_Email->setText(m_logica.email);
    Txt_Suframa->setText(m_logica.suframa);
}

// Each path returns false, so the box still handles the event itself after this code has looked at
// it.
bool Frm_Fornecedor::eventFilter(QObject* alvo, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::FocusIn && alvo != Msk_CNPJ) {
        // Every box but the CNPJ selects its whole text on entry (after the click has placed the caret).
        auto* caixa = qobject_cast<QLineEdit*>(alvo);
        // The filter runs before the box handles the event, hence the zero timer. With the box as
        // context, the call is dropped if the box is destroyed first.
        if (caixa)
            QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
        return false;
    }
    if (tipo == QEvent::FocusOut) {
        // Another window coming to the front (a message box included) does not leave the box.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Without this test, switching to another program from the CNPJ box would run the lookup
        // and overwrite the boxes.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            return false;
        if (alvo == Msk_CNPJ) {
            // The CNPJ field is already current here, since each edit stored its digits. Any real
            // focus move counts, including one to a button, and all the boxes are then reloaded
            // from the logic.
            m_logica.Pesquisa_Dados();
            mostra();
        } else if (alvo == Msk_Fone) {
            // Only the fax box is refreshed, which leaves the caret and selection of the others
            // alone.
            m_logica.Msk_Fone_LostFocus();
            Msk_Fax->defineDigitos(m_logica.fax);
        }
    }
    return false;
}

void mostrarFrm_Fornecedor(Contexto& ctx, QWidget* pai) {
    // Declared before the window so that it is destroyed after it, as the window holds a reference
    // to it.
    CadastroFornecedor logica(ctx);
    Frm_Fornecedor janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
