/*
 * Builds the accountant's form in code and carries its values to and from the logic object, which
 * does the loading and saving. The constructor lays out the controls, has the logic load the
 * record and copies it into the boxes; the save button copies the boxes back before calling the
 * logic. Masked boxes trade bare digits with the logic, and the separators exist only on screen. A
 * new field needs its box, its place in the grid and the focus order, and a line in both copying
 * routines.
 */
#include "fiscalmenu/ui/Frm_Contador.h"

#include "base/ui/CentralizaJanela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The parent widget owns the box, so the raw pointer returned needs no delete.
QLineEdit* caixaContador(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(limite);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    e->setFont(f);
    return e;
}

// A masked box: digits only, "_" in the empty places.
QLineEdit* mascaradaContador(const char* nome, const QString& mascara, QWidget* pai) {
    // 32767 is Qt's own default length; in a masked box the mask decides how much fits.
    auto* e = caixaContador(nome, 32767, pai);
    QString m = mascara;
    // In a Qt mask "#" also admits plus and minus signs, while "9" admits a digit and lets the
    // place stay empty. A pattern such as ##-# becomes 99-9;_ where the part after the semicolon
    // sets the blank character.
    m.replace(u'#', u'9');
    e->setInputMask(m + QStringLiteral(";_"));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(mascara) + 20);
    return e;
}

// Typed letters become capitals, the caret kept where the typing left it.
void maiusculas(QLineEdit* caixa) {
    // textEdited fires for the user's changes but not for setText, so the correction below does
    // not trigger itself, and values loaded by reflete pass through unconverted.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& t) {
        const QString m = CadastroContador::maiusculas(t, caixa->maxLength());
        if (m != t) {
            const int pos = caixa->cursorPosition();
            caixa->setText(m);
            // setText sends the caret to the end, so it is put back, limited to the new length in
            // case the converted text is shorter.
            caixa->setCursorPosition(qMin(pos, static_cast<int>(m.size())));
        }
    });
}

// The digits a masked box holds, placed into it from the left.
QString digitos(const QLineEdit* caixa) { return CadastroContador::soNumeros(caixa->text(), 32767); }

} // namespace

// CustomizeWindowHint turns off the default window decorations, leaving just the title and close
// button named beside it.
Frm_Contador::Frm_Contador(Contexto& ctx, QWidget* pai, CadastroContador::Etapas etapas)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(ctx, std::move(etapas)) {
    using C = CadastroContador;
    setObjectName(QStringLiteral("Frm_Contador"));
    setWindowTitle(m_logica.legenda());
    setModal(true);

    m_menu = new QMenuBar(this);
    QAction* fiscal = m_menu->addAction(QStringLiteral("&Menu Fiscal"));
    fiscal->setObjectName(QStringLiteral("mnu_Fiscal")); // nothing behind it here

    Text1 = caixaContador("Text1", C::LimNome, this);
    MaskEdBox1 = mascaradaContador("MaskEdBox1", C::MascaraCPF, this);
    Text2 = caixaContador("Text2", C::LimCRC, this);
    MaskEdBox2 = mascaradaContador("MaskEdBox2", C::MascaraCNPJ, this);
    Text3 = caixaContador("Text3", C::LimEndereco, this);
    Text4 = caixaContador("Text4", C::LimNumero, this);
    Text5 = caixaContador("Text5", C::LimComplemento, this);
    Text7 = caixaContador("Text7", C::LimBairro, this);
    Text6 = caixaContador("Text6", C::LimCodMunicipio, this);
    Text8 = caixaContador("Text8", C::LimUF, this);
    MaskEdBox3 = mascaradaContador("MaskEdBox3", C::MascaraCEP, this);
    MaskEdBox4 = mascaradaContador("MaskEdBox4", C::MascaraFone, this);
    MaskEdBox5 = mascaradaContador("MaskEdBox5", C::MascaraFone, this);
    Text9 = caixaContador("Text9", C::LimEmail, this);
    for (QLineEdit* e : {Text1, Text2, Text3, Text4, Text5, Text7, Text8})
        maiusculas(e);

    auto* g = new QGridLayout;
    int linha = 0;
    // Puts a label in the given column and its box in the next one, on the current row. The row is
    // captured by reference, so each ++linha below moves the following calls down. poe(2, ...,
    // Text5, 3) puts the label in column 2 and the box across columns 3 to 5.
    const auto poe = [&](int coluna, const char* rotulo, QWidget* caixa, int largura = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, coluna);
        g->addWidget(caixa, linha, coluna + 1, 1, largura);
    };
    poe(0, "Nome: *", Text1, 5);
    ++linha;
    poe(0, "CPF: *", MaskEdBox1);
    ++linha;
    poe(0, "CRC: *", Text2);
    ++linha;
    poe(0, "CNPJ:", MaskEdBox2);
    ++linha;
    poe(0, "ENDEREÇO: *", Text3, 5);
    ++linha;
    poe(0, "NÚMERO: *", Text4);
    poe(2, "COMPLEMENTO:", Text5, 3);
    ++linha;
    poe(0, "BAIRRO: *", Text7);
    poe(2, "COD. MUNICIPIO: *", Text6);
    poe(4, "UF: *", Text8);
    ++linha;
    poe(0, "CEP: *", MaskEdBox3);
    poe(2, "FONE: *", MaskEdBox4);
    poe(4, "FAX: *", MaskEdBox5);
    ++linha;
    poe(0, "E-MAIL:", Text9, 5);
    Text8->setMaximumWidth(Text8->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 12);
    Text6->setMinimumWidth(Text6->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);

    Command1 = new QPushButton(QStringLiteral("&Gravar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Sair"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Buttons in a QDialog are auto-default at first, and Enter in a text box would then press
    // one. Switching that off keeps Enter from saving a half-filled form.
    for (QPushButton* b : {Command1, Command2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* comandos = new QGroupBox(QStringLiteral("Comandos:"), this);
    auto* botoes = new QHBoxLayout(comandos);
    botoes->addStretch();
    botoes->addWidget(Command1);
    botoes->addWidget(Command2);

    auto* tudo = new QVBoxLayout(this);
    tudo->setMenuBar(m_menu);
    tudo->addLayout(g);
    tudo->addWidget(comandos);

    // The focus runs down the rows as they are read.
    QWidget* ordem[] = {Text1, MaskEdBox1, Text2, MaskEdBox2, Text3, Text4, Text5, Text7, Text6, Text8,
                        MaskEdBox3, MaskEdBox4, MaskEdBox5, Text9, Command1, Command2};
    // setTabOrder links two widgets at a time, so the loop stops one short of the end: 16 widgets
    // make 15 links.
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);

    // The logic works on its own fields, so the boxes must be copied into it first. The answer is
    // not used, and this handler leaves the window open whether or not the save went through.
    connect(Command1, &QPushButton::clicked, this, [this] {
        le();
        (void)m_logica.Command1_Click();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    (void)m_logica.MostraDados();
    // Runs after the load so that the boxes show the record just read. Sizing then comes before
    // centring, so the window is centred at its final size.
    reflete();
    adjustSize();
    CentralizaJanela(*this);
}

// text() of a masked box still contains the mask's separators, hence the digit filter. An empty
// place simply closes up: "1_-3" is handed over as "13".
void Frm_Contador::le() {
    CadastroContador& l = m_logica;
    l.nome = Text1->text();
    l.crc = Text2->text();
    l.endereco = Text3->text();
    l.numero = Text4->text();
    l.complemento = Text5->text();
    l.codMunicipio = Text6->text();
    l.bairro = Text7->text();
    l.uf = Text8->text();
    l.email = Text9->text();
    l.cpf = digitos(MaskEdBox1);
    l.cnpj = digitos(MaskEdBox2);
    l.cep = digitos(MaskEdBox3);
    l.fone = digitos(MaskEdBox4);
    l.fax = digitos(MaskEdBox5);
}

// The masked boxes get plain digits, and the mask puts the separators back in.
void Frm_Contador::reflete() {
    const CadastroContador& l = m_logica;
    Text1->setText(l.nome);
    Text2->setText(l.crc);
    Text3->setText(l.endereco);
    Text4->setText(l.numero);
    Text5->setText(l.complemento);
    Text6->setText(l.codMunicipio);
    Text7->setText(l.bairro);
    Text8->setText(l.uf);
    Text9->setText(l.email);
    MaskEdBox1->setText(l.cpf);
    MaskEdBox2->setText(l.cnpj);
    MaskEdBox3->setText(l.cep);
    MaskEdBox4->setText(l.fone);
    MaskEdBox5->setText(l.fax);
}

// exec() blocks until the window closes, so the local object lives long enough. Its result is
// dropped, and the caller does not learn whether anything was saved.
void mostrarFrm_Contador(Contexto& ctx, QWidget* pai) {
    Frm_Contador f(ctx, pai);
    f.exec();
}

} // namespace lumivo
