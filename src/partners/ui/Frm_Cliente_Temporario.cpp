/*
 * Shows the customer identification window and passes what happens in it to the logic object,
 * which holds the data. Typed text goes to the logic through signals, while keys and focus changes
 * pass first through one event filter. After an event that may change the data, the boxes are
 * filled again from the logic, with a flag raised so that the lists' change signals are not taken
 * for typing. Closing also belongs to the logic: Esc and the save call it, and it ends the dialog
 * through its callback. The masked box keeps bare digits and draws the mask around them.
 */
#include "partners/ui/Frm_Cliente_Temporario.h"

#include "base/ui/CentralizaJanela.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

// ---- the masked box ----

CaixaMascarada::CaixaMascarada(QWidget* pai) : QLineEdit(pai) {
    // The menu, dragging and dropping would change the text without passing through keyPressEvent,
    // and the text would then no longer match m_digitos.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
}

// Sets the digits without emitting digitosEditados, so filling the box from the logic does not
// come back as typing.
void CaixaMascarada::defineDigitos(const QString& digitos) {
    m_digitos = digitos;
    mostra();
}

void CaixaMascarada::mostra() {
    // The mask is asked again at each redraw with the current count, which lets the telephone
    // change to the mobile mask at its eleventh digit. With no mask function the mask is empty.
    const QString m = mascara ? mascara(static_cast<int>(m_digitos.size())) : QString();
    setText(MascaraCliente::mostra(m_digitos, m));
    // The caret stands after the last digit typed.
    int pos = 0;
    // Walks the mask until as many '#' places as digits have been passed. In the CPF mask, three
    // digits put the caret at 3, before the first dot, and four put it at 5, past that dot. With
    // no digits it stays at 0.
    int vistos = 0;
    for (int i = 0; i < m.size() && vistos < m_digitos.size(); ++i)
        if (m.at(i) == u'#') {
            ++vistos;
            pos = i + 1;
        }
    setCursorPosition(pos);
}

void CaixaMascarada::keyPressEvent(QKeyEvent* evento) {
    const int tecla = evento->key();
    // Only a selection of the whole text counts. With a partial one, digits are still added at the
    // end and Backspace still takes the last digit.
    const bool tudo = hasSelectedText() && selectedText() == text();
    const QString t = evento->text();
    // The count of 1000 is larger than any of the masks can hold, so the limit does not depend on
    // how many digits are already in the box.
    const int capacidade = mascara ? MascaraCliente::capacidade(mascara(1000)) : 0;
    if (t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9' && !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The digit goes to the end wherever the caret is. With everything selected it starts a
        // new number: an 11-digit CPF selected whole becomes "5" when 5 is typed. In a full box
        // the digit is dropped, though the redraw and the signal still follow.
        QString novo = tudo ? QString() : m_digitos;
        if (novo.size() < capacidade)
            novo += t.at(0);
        m_digitos = novo;
        mostra();
        Q_EMIT digitosEditados(m_digitos);
        return;
    }
    // Delete clears a number selected whole and otherwise removes nothing. Backspace removes the
    // last digit, even when the caret is elsewhere, and does nothing to an empty box.
    if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Delete) {
        if (tudo)
            m_digitos.clear();
        else if (tecla == Qt::Key_Backspace)
            m_digitos.chop(1);
        mostra();
        Q_EMIT digitosEditados(m_digitos);
        return;
    }
    // Moving, Enter, Esc and Tab behave as in any box; letters, paste and the rest never enter.
    if (t.isEmpty() || tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Escape ||
        tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) {
        // Some paste shortcuts, such as Shift+Insert, carry no text and would get past the test
        // above, so paste and cut are held back by name.
        if (!evento->matches(QKeySequence::Paste) && !evento->matches(QKeySequence::Cut))
            QLineEdit::keyPressEvent(evento);
        return;
    }
    // Accepting the refused key ends it here, so it does not travel on to the dialog.
    evento->accept();
}

// ---- the window ----

namespace {

// The red colour only marks the field; the window itself does not check that it was filled.
QLabel* rotulo(const QString& texto, bool obrigatorio, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    if (obrigatorio)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

QLineEdit* caixaTexto(const char* nome, int limite, const char* dica, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(limite);
    e->setToolTip(QString::fromUtf8(dica));
    return e;
}

CaixaMascarada* caixaMascarada(const char* nome, const char* dica, std::function<QString(int)> mascara, QWidget* pai) {
    auto* e = new CaixaMascarada(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setToolTip(QString::fromUtf8(dica));
    e->mascara = std::move(mascara);
    return e;
}

// NoInsert keeps a text typed into an editable list from becoming a new item when Enter is
// pressed.
QComboBox* lista(const char* nome, bool editavel, const char* dica, QWidget* pai) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(editavel);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(QString::fromUtf8(dica));
    return c;
}

} // namespace

// Form_Load must have run on the logic before this, because the boxes are filled from it at the
// end of the construction. The window keeps a reference, so the logic must outlive it.
Frm_Cliente_Temporario::Frm_Cliente_Temporario(IdentificacaoCliente& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Cliente_Temporario"));
    setWindowTitle(m_logica.legenda());
    setModal(true);
    setFont(QFont(QStringLiteral("Calibri"), 12));

    Cbo_Tipo_Doc = lista("Cbo_Tipo_Doc", false, "Escolha qual tipo de documento a ser cadastrado CPF ou CNPJ.", this);
    Cbo_Tipo_Doc->addItems({QStringLiteral("CPF"), QStringLiteral("CNPJ")});
    // The digit count is ignored here: the choice between the CPF and CNPJ masks is the logic's,
    // read again at each redraw.
    Msk_Cpf_Cnpj = caixaMascarada("Msk_Cpf_Cnpj", "Informe o número do documento CPF ou CNPJ",
                                  [this](int) { return m_logica.mascaraDocumento(); }, this);
    Txt_Nome_Cli = caixaTexto("Txt_Nome_Cli", 255, "Nome do Cliente ou Razão Social da Empresa", this);
    Txt_Endereco_Cli = caixaTexto("Txt_Endereco_Cli", 50, "Endereço do Cliente ou da empresa", this);
    Txt_Numero_Cli = caixaTexto("Txt_Numero_Cli", 10, "Número do Estabelecimento", this);
    Txt_Complemento_Cli = caixaTexto("Txt_Complemento_Cli", 50, "Informações adicionais do estabelecimento", this);
    Txt_Bairro_Cli = caixaTexto("Txt_Bairro_Cli", 50, "Nome do bairro do estabelecimento", this);
    Cbo_UF = lista("Cbo_UF", true, "Selecione o estado do estabelecimento", this);
    // Editable but read-only: setEditText can show a state that is not among the items, while the
    // cashier can only pick from the list.
    Cbo_UF->lineEdit()->setReadOnly(true);
    Cbo_Cidade = lista("Cbo_Cidade", true, "Selecione a cidade do estabelecimento", this);
    Msk_Cep = caixaMascarada("Msk_Cep", "Código de Endereçamento Postal", [](int) { return MascaraCliente::CEP; }, this);
    Msk_Telefone = caixaMascarada("Msk_Telefone", "Número de telefone do estabelecimento",
                                  [](int n) { return MascaraCliente::telefone(n); }, this);
    Txt_Email = caixaTexto("Txt_Email", 50, "Email da empresa ou cliente", this);

    auto* campos = new QFormLayout;
    campos->addRow(rotulo(QStringLiteral("Tipo de Documento :"), true, this), Cbo_Tipo_Doc);
    campos->addRow(rotulo(QStringLiteral("CPF / CNPJ :"), true, this), Msk_Cpf_Cnpj);
    campos->addRow(rotulo(QStringLiteral("Nome / Razão Social :"), true, this), Txt_Nome_Cli);
    campos->addRow(rotulo(QStringLiteral("Endereço :"), true, this), Txt_Endereco_Cli);
    campos->addRow(rotulo(QStringLiteral("Número :"), false, this), Txt_Numero_Cli);
    campos->addRow(rotulo(QStringLiteral("Complemento :"), false, this), Txt_Complemento_Cli);
    campos->addRow(rotulo(QStringLiteral("Bairro :"), true, this), Txt_Bairro_Cli);
    campos->addRow(rotulo(QStringLiteral("UF :"), true, this), Cbo_UF);
    campos->addRow(rotulo(QStringLiteral("Cidade :"), true, this), Cbo_Cidade);
    campos->addRow(rotulo(QStringLiteral("CEP :"), true, this), Msk_Cep);
    campos->addRow(rotulo(QStringLiteral("Telefone :"), true, this), Msk_Telefone);
    campos->addRow(rotulo(QStringLiteral("Email :"), false, this), Txt_Email);
    Cbo_Tipo_Doc->setFixedWidth(110);
    Txt_Numero_Cli->setFixedWidth(110);
    Cbo_UF->setFixedWidth(80);
    Msk_Cep->setFixedWidth(120);
    Msk_Telefone->setFixedWidth(160);

    Cmd_Gravar = new QPushButton(QStringLiteral("[ENTER]"), this);
    Cmd_Gravar->setObjectName(QStringLiteral("Cmd_Gravar"));
    // As the default button it takes Enter from the boxes, so Enter saves from wherever the
    // cashier is typing.
    Cmd_Gravar->setDefault(true);
    Cmd_Cancelar = new QPushButton(QStringLiteral("[Esc]"), this);
    Cmd_Cancelar->setObjectName(QStringLiteral("Cmd_Cancelar"));
    // Buttons in a dialog are auto-default, and this one would take Enter while focused. Turned
    // off, Enter still goes to the save.
    Cmd_Cancelar->setAutoDefault(false);
    auto* controles = new QGroupBox(QStringLiteral(" Controles "), this);
    auto* botoes = new QHBoxLayout(controles);
    botoes->addStretch();
    botoes->addWidget(Cmd_Gravar);
    botoes->addWidget(Cmd_Cancelar);

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addWidget(controles);

    // The city list is watched in three places, the list, its text part and its popup, because a
    // key may arrive at each of them depending on whether the popup is open.
    for (QWidget* w : {static_cast<QWidget*>(Cbo_Tipo_Doc), static_cast<QWidget*>(Msk_Cpf_Cnpj),
                       static_cast<QWidget*>(Txt_Nome_Cli), static_cast<QWidget*>(Txt_Endereco_Cli),
                       static_cast<QWidget*>(Txt_Numero_Cli), static_cast<QWidget*>(Txt_Complemento_Cli),
                       static_cast<QWidget*>(Txt_Bairro_Cli), static_cast<QWidget*>(Cbo_UF),
                       static_cast<QWidget*>(Cbo_Cidade), static_cast<QWidget*>(Cbo_Cidade->lineEdit()),
                       static_cast<QWidget*>(Msk_Cep),
                       static_cast<QWidget*>(Msk_Telefone), static_cast<QWidget*>(Txt_Email),
                       static_cast<QWidget*>(Cbo_Cidade->view())})
        w->installEventFilter(this);

    // What the cashier types goes to the logic as it stands.
    connect(Cbo_Tipo_Doc, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        // currentTextChanged also fires when mostra changes the list, so the flag keeps the
        // window's own filling from being written back.
        if (!m_mostrando)
            m_logica.defineTipo(t);
    });
    connect(Msk_Cpf_Cnpj, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.defineDocumento(d); });
    connect(Msk_Cep, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.defineCep(d); });
    connect(Msk_Telefone, &CaixaMascarada::digitosEditados, this, [this](const QString& d) { m_logica.defineTelefone(d); });
    // textEdited does not fire for setText, so these boxes need no m_mostrando test when mostra
    // fills them.
    connect(Txt_Nome_Cli, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineNome(t); });
    connect(Txt_Endereco_Cli, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineEndereco(t); });
    connect(Txt_Numero_Cli, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineNumero(t); });
    connect(Txt_Complemento_Cli, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineComplemento(t); });
    connect(Txt_Bairro_Cli, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineBairro(t); });
    connect(Txt_Email, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.defineEmail(t); });
    connect(Cbo_UF, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_mostrando)
            m_logica.defineUF(t);
    });
    // A city picked from the list replaces the text.
    connect(Cbo_Cidade, &QComboBox::textActivated, this, [this](const QString& t) {
        if (!m_mostrando)
            m_logica.defineCidade(t);
    });
    connect(Cbo_Cidade, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_mostrando)
            m_logica.defineCidade(t);
    });

    connect(Cmd_Gravar, &QPushButton::clicked, this, [this] {
        m_logica.Cmd_Gravar_Click();
        // A save that leaves the window open may still have changed the fields, so they are shown
        // again. Once closed there is nothing to redraw.
        if (!m_logica.fechado())
            mostra();
    });
    connect(Cmd_Cancelar, &QPushButton::clicked, this, [this] { m_logica.Cmd_Cancelar_Click(); });
    // Ends the dialog with done and not with reject, which is overridden below to call the logic
    // and would lead back here. A save and Esc both end as Accepted, so the dialog's result does
    // not tell them apart.
    m_logica.fechar = [this] { done(QDialog::Accepted); };

    // Filled before it is measured, because mostra sets the width of the document box and that
    // width counts in the size hint.
    mostra();
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
    CentralizaJanela(*this);
    Cbo_Tipo_Doc->setFocus();
}

// Copies the logic's whole state into the boxes. The flag stays up until the end because changing
// the lists emits their signals, which would otherwise overwrite the logic with half-filled
// values.
void Frm_Cliente_Temporario::mostra() {
    m_mostrando = true;
    Cbo_Tipo_Doc->setCurrentText(m_logica.tipo());
    // The CNPJ's mask is four places longer: the box widens for it.
    Msk_Cpf_Cnpj->setFixedWidth(m_logica.mascaraDocumento() == MascaraCliente::CNPJ ? 200 : 160);
    Msk_Cpf_Cnpj->defineDigitos(m_logica.documentoDigitos());
    Txt_Nome_Cli->setText(m_logica.nome());
    Txt_Endereco_Cli->setText(m_logica.endereco());
    Txt_Numero_Cli->setText(m_logica.numero());
    Txt_Complemento_Cli->setText(m_logica.complemento());
    Txt_Bairro_Cli->setText(m_logica.bairro());
    if (Cbo_UF->count() != m_logica.listaUF().size()) {
        Cbo_UF->clear();
        Cbo_UF->addItems(m_logica.listaUF());
    }
    // The text is set after the items, since clearing and refilling a list can change the text it
    // shows.
    Cbo_UF->setEditText(m_logica.uf());
    mostraCidades();
    Msk_Cep->defineDigitos(m_logica.cepDigitos());
    Msk_Telefone->defineDigitos(m_logica.telefoneDigitos());
    Txt_Email->setText(m_logica.email());
    m_mostrando = false;
}

void Frm_Cliente_Temporario::mostraCidades() {
    // Called both from inside mostra and on its own, so it restores the flag's earlier value.
    // Lowering it outright would end the protection while mostra is still filling boxes.
    const bool antes = m_mostrando;
    m_mostrando = true;
    QStringList atuais;
    for (int i = 0; i < Cbo_Cidade->count(); ++i)
        atuais << Cbo_Cidade->itemText(i);
    // The items are compared one by one, since two states may have the same number of cities. An
    // unchanged list is not rebuilt.
    if (atuais != m_logica.listaCidades()) {
        Cbo_Cidade->clear();
        Cbo_Cidade->addItems(m_logica.listaCidades());
    }
    Cbo_Cidade->setEditText(m_logica.cidade());
    m_mostrando = antes;
}

// Qt brings both Esc and the title bar's close button here. The base reject is not called: the
// logic does the cancelling and closes the window through fechar. Once closed, a second request
// does nothing.
void Frm_Cliente_Temporario::reject() {
    if (!m_logica.fechado())
        m_logica.Cmd_Cancelar_Click();
}

// True means the key was consumed here, including one the logic refused, so a refused character
// never reaches the text. False leaves the key to the list.
bool Frm_Cliente_Temporario::teclaCidade(QKeyEvent* k) {
    const QString t = k->text();
    // Backspace carries a control character, which the printable test below would let through to
    // the list, so it is recognised by its key code.
    const bool apagar = k->key() == Qt::Key_Backspace;
    if (!apagar && (t.isEmpty() || !t.at(0).isPrint()))
        return false; // moving, Enter, Esc, Tab: as in any list
    const std::optional<QChar> c = m_logica.Cbo_Cidade_KeyPress(apagar ? QChar(u'\b') : t.at(0));
    if (c) {
        QLineEdit* e = Cbo_Cidade->lineEdit();
        if (apagar)
            e->backspace();
        else
            e->insert(QString(*c));
        // Sent after the edit, so the logic receives the text as it now stands and not just the
        // key.
        m_logica.defineCidade(e->text());
        // The list key follows every key taken.
        if (Cbo_Cidade->view()->isVisible())
            Cbo_Cidade->hidePopup();
        else
            Cbo_Cidade->showPopup();
        // Opening or folding the popup can move the focus, and the next letter must still go to
        // the text.
        e->setFocus();
    }
    return true;
}

// Runs before the widget sees the event. Focus events are always passed on, as the boxes need them
// for their own caret and selection; only keys handled here are stopped.
bool Frm_Cliente_Temporario::eventFilter(QObject* alvo, QEvent* evento) {
    const auto tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // An editable list takes the focus itself and hands keys to its text part.
        if (alvo == Cbo_Cidade || alvo == Cbo_Cidade->lineEdit() || alvo == Cbo_Cidade->view())
            return teclaCidade(k);
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isLetter()) {
            QLineEdit* caixa = nullptr;
            QChar c = t.at(0);
            if (alvo == Txt_Nome_Cli || alvo == Txt_Endereco_Cli || alvo == Txt_Complemento_Cli || alvo == Txt_Bairro_Cli) {
                caixa = static_cast<QLineEdit*>(alvo);
                c = IdentificacaoCliente::maiuscula(c);
            } else if (alvo == Txt_Email) {
                caixa = Txt_Email;
                c = IdentificacaoCliente::minuscula(c);
            }
            // Only a letter whose case changes is replaced: "a" in the name enters as "A", while a
            // typed "A" takes the box's normal path.
            if (caixa && c != t.at(0)) {
                // The insertion replaces the selection, so selected characters do not count
                // against the limit. A district of 50 characters with 3 selected counts as 47 and
                // takes the letter; with none selected the key is swallowed and nothing changes.
                if (caixa->text().size() - caixa->selectedText().size() < caixa->maxLength()) {
                    caixa->insert(QString(c));
                    // Reports the converted text through the same signal as ordinary typing, so it
                    // reaches the logic by the same connection.
                    Q_EMIT caixa->textEdited(caixa->text());
                }
                return true;
            }
        }
        return false;
    }
    if (tipo == QEvent::FocusIn) {
        // Every box but the name and the lists is selected whole on entry.
        if (alvo == Msk_Cpf_Cnpj || alvo == Txt_Endereco_Cli || alvo == Txt_Numero_Cli || alvo == Txt_Complemento_Cli ||
            alvo == Txt_Bairro_Cli || alvo == Msk_Cep || alvo == Msk_Telefone || alvo == Txt_Email) {
            auto* caixa = static_cast<QLineEdit*>(alvo);
            // Waits for the current event to finish: on a mouse click, the press that gave the
            // focus goes on to place the caret and would undo the selection.
            QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
        } else if (alvo == Cbo_Cidade) {
            // The logic may change the city list on entry, so the items are refreshed before the
            // popup opens. The opening itself waits until the focus change is over.
            const bool abre = m_logica.Cbo_Cidade_GotFocus();
            mostraCidades();
            if (abre)
                QTimer::singleShot(0, Cbo_Cidade, [this] { Cbo_Cidade->showPopup(); });
        }
        return false;
    }
    if (tipo == QEvent::FocusOut) {
        // A popup of the box's own list takes the focus without leaving the box.
        // Neither does another window coming to the front (a message box included).
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Closing the window also takes the focus from the current box. The test on fechado keeps
        // that from starting another lookup after a save or Esc.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || m_logica.fechado())
            return false;
        if (alvo == Cbo_Tipo_Doc) {
            m_logica.Cbo_Tipo_Doc_LostFocus();
            mostra();
        } else if (alvo == Msk_Cpf_Cnpj) {
            // The search can fill any of the fields, so the whole window is redrawn and not just
            // this box.
            m_logica.Msk_Cpf_Cnpj_LostFocus();
            mostra();
        } else if (alvo == Txt_Numero_Cli) {
            m_logica.Txt_Numero_Cli_LostFocus();
            Txt_Numero_Cli->setText(m_logica.numero());
        } else if (alvo == Cbo_UF) {
            // Leaving the state can change the cities on offer, so only the city list is
            // refreshed.
            m_logica.Cbo_UF_LostFocus();
            mostraCidades();
        }
        return false;
    }
    return false;
}

// The order matters: the logic is loaded before the window reads it and, declared first, is
// destroyed after it. The call returns when the window closes, and the dialog's result is not
// used.
void mostrarFrm_Cliente_Temporario(Contexto& ctx, QWidget* pai) {
    IdentificacaoCliente logica(ctx);
    logica.Form_Load();
    Frm_Cliente_Temporario janela(logica, pai);
    janela.exec();
}

} // namespace lumivo
