/*
 * Builds the help window from the tables in Ajuda: one framed group per heading, with the support
 * lines and two buttons below. Everything is laid out in the constructor, and the window's size is
 * then fixed. Its only later actions are closing and opening the support-call dialog on top of
 * itself.
 */
#include "sale/ui/frmAjuda.h"

#include "base/ui/CentralizaJanela.h"
#include "console/ui/Frm_ChamadoON.h"
#include "sale/Ajuda.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// The picture of the support-call button: a headset-like mark.
QIcon iconeChamado() {
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x60), 3));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 *
    // 16 draws the upper half of the circle as the band.
    p.drawArc(QRectF(6, 4, 20, 20), 0, 180 * 16);
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.drawRoundedRect(QRectF(4, 14, 6, 10), 2, 2);
    p.drawRoundedRect(QRectF(22, 14, 6, 10), 2, 2);
    return QIcon(px);
}

} // namespace

frmAjuda::frmAjuda(Contexto& ctx, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setObjectName(QStringLiteral("frmAjuda"));
    setModal(true);
    QFont f;
    f.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(12);
    setFont(f);
    setWindowTitle(Ajuda::Legenda());

    auto* grade = new QGridLayout;
    QGroupBox* quadro = nullptr;
    QGridLayout* linhas = nullptr;
    int n = 0;
    for (const Ajuda::LinhaAjuda& l : Ajuda::Linhas()) {
        // A new frame starts whenever the heading differs from the previous line's. Lines of one
        // group must therefore be adjacent in the table; a heading that came back later would get
        // a second frame.
        if (!quadro || quadro->title() != l.quadro) {
            quadro = new QGroupBox(l.quadro, this);
            linhas = new QGridLayout(quadro);
            // Frames fill two columns from left to right: the third one (n = 2) goes to row 1,
            // column 0.
            grade->addWidget(quadro, n / 2, n % 2, Qt::AlignTop);
            ++n;
        }
        auto* legenda = new QLabel(l.legenda, quadro);
        QPalette azul = legenda->palette();
        azul.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
        legenda->setPalette(azul);
        // An empty QGridLayout already reports one row, so the first line lands in row 1 and each
        // later one just below the last.
        const int r = linhas->rowCount();
        linhas->addWidget(legenda, r, 0);
        linhas->addWidget(new QLabel(l.significado, quadro), r, 1);
        linhas->setColumnStretch(1, 1);
    }

    auto* suporte = new QVBoxLayout;
    for (const QString& s : Ajuda::Suporte())
        suporte->addWidget(new QLabel(s, this));
    Cmd_ChamadoON = new QPushButton(this);
    Cmd_ChamadoON->setObjectName(QStringLiteral("Cmd_ChamadoON"));
    Cmd_ChamadoON->setIcon(iconeChamado());
    Cmd_ChamadoON->setIconSize(QSize(32, 32));
    Cmd_ChamadoON->setToolTip(QStringLiteral("Abrir Chamados On-Line"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter would open
    // the support call whenever this button had the focus.
    Cmd_ChamadoON->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("Sair"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* rodape = new QHBoxLayout;
    rodape->addLayout(suporte, 1);
    rodape->addWidget(Cmd_ChamadoON);
    rodape->addWidget(cmdOK);

    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(grade);
    coluna->addLayout(rodape);
    // Must follow the filling of the layouts, because sizeHint() is computed from their contents,
    // and precede the centring, which needs the final size.
    setFixedSize(sizeHint());
    CentralizaJanela(*this);

    // cmdOK is the default and the cancel button: Enter and Esc press it.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cmd_ChamadoON, &QPushButton::clicked, this, [this] {
        Frm_ChamadoON janela(m_ctx, this);
        janela.exec();
    });
}

} // namespace lumivo
