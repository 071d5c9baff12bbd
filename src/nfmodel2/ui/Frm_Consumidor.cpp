/*
 * Runs the day-summary window over a ResumoDiario, which holds the box texts and does the
 * calculating, checking and saving. An event filter on the boxes turns focus changes and amount
 * keys into calls on the logic, and the buttons call it directly. Apart from amount keys, which
 * touch one box, a step reads the boxes with lerCaixas, runs the logic and writes everything back
 * with refletir. A flag keeps that write-back from setting off further steps.
 */
#include "nfmodel2/ui/Frm_Consumidor.h"

#include "base/ui/CentralizaJanela.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

// logica is held by reference and must outlive the window. It should already be loaded, since the
// constructor ends by showing its state.
Frm_Consumidor::Frm_Consumidor(ResumoDiario& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Consumidor"));
    setWindowTitle(QString::fromUtf8(" Nota Fiscal Consumidor Mod. 02 ### TOTAL DIÁRIO ###"));
    setModal(true);

    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Menu Fiscal"));

    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(largura);
        e->installEventFilter(this);
        return e;
    };
    Text1 = caixa("Text1", 6);
    Text2 = caixa("Text2", 6);
    MaskEdBox1 = caixa("MaskEdBox1", 10);
    MaskEdBox1->setInputMask(QStringLiteral("99/99/9999;_"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("SIM"), QString::fromUtf8("NÃO")});
    Combo1->installEventFilter(this);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QString::fromUtf8("Número NF. Inicial:"), this), 0, 0);
    topo->addWidget(Text1, 0, 1);
    topo->addWidget(new QLabel(QString::fromUtf8("Número NF. Final:"), this), 1, 0);
    topo->addWidget(Text2, 1, 1);
    topo->addWidget(new QLabel(QString::fromUtf8("Data Emissão:"), this), 2, 0);
    topo->addWidget(MaskEdBox1, 2, 1);
    topo->addWidget(new QLabel(QStringLiteral("Cupom Fiscal:"), this), 3, 0);
    topo->addWidget(Combo1, 3, 1);

    auto* frmValores = new QGroupBox(QStringLiteral("Valores:"), this);
    frmValores->setObjectName(QStringLiteral("Frm_Valores"));
    auto* gv = new QGridLayout(frmValores);
    const char* rotulos[] = {"Valor Total:", "Base de Calculo ICMS:", "Aliquota ICMS:",
                             "Valor ICMS:", "Isento / Não Tributado:", "Outras:"};
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit(frmValores);
        // The names run from Text3 to Text8, so index 0 is Text3. refletir looks widgets up by
        // these names when the logic asks for the focus.
        e->setObjectName(QStringLiteral("Text%1").arg(i + 3));
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
        valores[static_cast<size_t>(i)] = e;
        // Three rows of two label and box pairs: i = 4 goes to row 1, with its label in column 2
        // and its box in column 3.
        gv->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), frmValores), i % 3, (i / 3) * 2);
        gv->addWidget(e, i % 3, (i / 3) * 2 + 1);
    }

    auto* frmControles = new QGroupBox(QStringLiteral("Controles"), this);
    frmControles->setObjectName(QStringLiteral("Frm_Controles"));
    auto botao = [frmControles](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), frmControles);
        b->setObjectName(QString::fromLatin1(nome));
        // Keeps Enter in a box from pressing a button, which QDialog would otherwise do.
        b->setAutoDefault(false);
        return b;
    };
    Command1 = botao("Command1", "&Gravar");
    Command2 = botao("Command2", "&Excluir");
    Command4 = botao("Command4", "&Sair");
    auto* lc = new QHBoxLayout(frmControles);
    lc->addWidget(Command1);
    lc->addWidget(Command2);
    lc->addWidget(Command4);

    auto* geral = new QVBoxLayout(this);
    geral->setMenuBar(menu);
    geral->addLayout(topo);
    geral->addWidget(frmValores);
    geral->addWidget(frmControles);

    // The focus order the derived amounts depend on.
    QWidget* ordem[] = {Text1, Text2, MaskEdBox1, Combo1, valores[0], valores[1], valores[2],
                        valores[3], valores[4], valores[5], Command1, Command2, Command4};
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);

    // Takes the boxes as they stand at the click, then forgets any earlier focus request so that
    // only one made by Command1_Click is followed.
    connect(Command1, &QPushButton::clicked, this, [this] {
        lerCaixas();
        m_logica.foco.clear();
        m_logica.Command1_Click();
        refletir();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        lerCaixas();
        m_logica.foco.clear();
        m_logica.Command2_Click();
        refletir();
    });
    // m_porSair must be set before accept ends the dialog, as the caller asks for it once exec
    // returns. Closing by the title bar doesn't pass here and leaves it unset.
    connect(Command4, &QPushButton::clicked, this, [this] {
        (void)m_logica.Command4_Click();
        m_porSair = true;
        accept();
    });
    refletir();
    Text1->setFocus();
    CentralizaJanela(*this);
}

// Has to run before a logic step that ends in refletir, which overwrites every box and would lose
// typing not yet read. The date uses displayText so that an empty box equals MascaraVazia.
void Frm_Consumidor::lerCaixas() {
    m_logica.Text1 = Text1->text();
    m_logica.Text2 = Text2->text();
    m_logica.MaskEdBox1 = MaskEdBox1->displayText();
    m_logica.Combo1 = Combo1->currentText();
    for (size_t i = 0; i < valores.size(); ++i)
        m_logica.valores[i] = valores[i]->text();
}

// Enabling widgets and setting the focus can send focus events while the boxes are half written.
// With m_refletindo set, eventFilter passes them on without running a step, so a focus move made
// here neither derives an amount nor selects the text.
void Frm_Consumidor::refletir() {
    m_refletindo = true;
    Text1->setText(m_logica.Text1);
    Text2->setText(m_logica.Text2);
    if (m_logica.MaskEdBox1 == QLatin1String(ResumoDiario::MascaraVazia))
        MaskEdBox1->clear();
    else
        MaskEdBox1->setText(m_logica.MaskEdBox1);
    // A text not in the list gives index -1, which leaves the combo with no choice; lerCaixas then
    // reads it back as empty.
    Combo1->setCurrentIndex(Combo1->findText(m_logica.Combo1));
    for (size_t i = 0; i < valores.size(); ++i) {
        valores[i]->setText(m_logica.valores[i]);
        valores[i]->setEnabled(m_logica.valoresHabilitados);
    }
    Command1->setEnabled(m_logica.Command1_Habilitado);
    Command2->setEnabled(m_logica.Command2_Habilitado);
    // Done after the boxes and buttons have their enabled state, because setFocus does nothing on
    // a disabled widget. Clearing the name makes the request last for one refresh.
    if (!m_logica.foco.isEmpty()) {
        if (auto* w = findChild<QWidget*>(m_logica.foco))
            w->setFocus();
        m_logica.foco.clear();
    }
    m_refletindo = false;
}

// Focus events are handled here and still passed on to the widget; printable keys and backspace in
// an amount box are consumed.
bool Frm_Consumidor::eventFilter(QObject* alvo, QEvent* evento) {
    if (m_refletindo)
        return QDialog::eventFilter(alvo, evento);
    const auto indiceValor = [this](QObject* o) {
        for (size_t i = 0; i < valores.size(); ++i)
            if (valores[i] == o)
                return static_cast<int>(i);
        return -1;
    };
    const int iv = indiceValor(alvo);
    switch (evento->type()) {
    // Only Text4 and Text6 derive something on entry; the other boxes leave the switch without a
    // refresh. With "150,00" in Text3, entering Text4 puts "150,00" there, replacing its earlier
    // content each time the focus arrives.
    case QEvent::FocusIn: {
        lerCaixas();
        if (alvo == valores[1])
            m_logica.Text4_GotFocus();
        else if (alvo == valores[3])
            m_logica.Text6_GotFocus();
        else
            break;
        refletir();
        break;
    }
    // Only these four boxes have a step on leaving. The amounts need none, as their text is
    // already rewritten at each key.
    case QEvent::FocusOut: {
        if (alvo != Text1 && alvo != Text2 && alvo != MaskEdBox1 && alvo != Combo1)
            break;
        lerCaixas();
        if (alvo == Text1)
            m_logica.Text1_LostFocus();
        else if (alvo == Text2)
            m_logica.Text2_LostFocus();
        else if (alvo == MaskEdBox1)
            m_logica.MaskEdBox1_LostFocus();
        else
            m_logica.Combo1_LostFocus();
        refletir();
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (alvo == Combo1 && !k->text().isEmpty() && k->text()[0].isPrint())
            return true; // the choice is made from the list only
        // Text1, Text2 and MaskEdBox1 keep the normal editing of a line edit.
        if (iv < 0)
            break;
        // Backspace is tested by key code because its text is a control character, which the
        // isPrint test would turn away.
        QChar tecla;
        if (k->key() == Qt::Key_Backspace)
            tecla = u'\b';
        else if (!k->text().isEmpty() && k->text()[0].isPrint())
            tecla = k->text()[0];
        else
            break; // Tab, arrows and Enter keep their work
        QLineEdit* e = valores[static_cast<size_t>(iv)];
        // True only when the whole text is selected: "12" marked within "12,50" gives false, and
        // so does an empty box.
        const bool selecionada = e->hasSelectedText() && e->selectedText() == e->text();
        m_logica.valores[static_cast<size_t>(iv)] = e->text();
        m_logica.TeclaValor(iv, tecla, selecionada);
        // setText also drops the selection, so the next key reaches TeclaValor with selecionada
        // false and continues the number instead of starting a new one.
        e->setText(m_logica.valores[static_cast<size_t>(iv)]);
        e->end(false);
        // Stops the line edit from handling the same key again after TeclaValor has.
        return true;
    }
    default:
        break;
    }
    // The filter runs before the box handles its own focus event. Queuing selectAll lets it act
    // after that handling, including the cursor placing of a mouse click, which would undo the
    // selection.
    const bool r = QDialog::eventFilter(alvo, evento);
    // Entering a text box selects its whole text.
    if (evento->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(alvo); e && e != MaskEdBox1)
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    return r;
}

// Blocks until the window closes. The boxes' last state read by lerCaixas stays in logica, which
// the caller owns.
bool mostrarFrm_Consumidor(ResumoDiario& logica, QWidget* pai) {
    Frm_Consumidor janela(logica, pai);
    janela.exec();
    return janela.saiuPorSair();
}

} // namespace lumivo
