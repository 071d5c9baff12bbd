/*
 * Shows a help dialog listing the tax-situation indexes, followed by the seller's and the
 * developer's contact lines. The index list is a fixed table, while the contact lines are put
 * together from EstadoGlobal by two free functions that can be used without the window. Everything
 * is built once in the constructor, so later changes to the settings do not reach a dialog already
 * open.
 */
#include "products/ui/Frm_HelpProdutoEdit.h"
#include "base/ui/Twips.h"

#include "base/Contexto.h"
#include "base/Variaveis_Globais.h"
#include "base/ui/CentralizaJanela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// One row of the help: the index as typed in the editor and the text beside it. The texts are
// constants, so the percentages shown do not follow the terminal's rate table.
struct IndiceST {
    const char* indice;
    const char* texto;
};

// As the window has always shown them, "07,00%" without its blank included.
constexpr IndiceST Indices[] = {{"01", "03,00 %"}, {"02", "07,00%"},
                                {"03", "12,00 %"}, {"04", "17,00 %"},
                                {"05", "25,00 %"}, {"06", "19,00 %"},
                                {"14", "F1 - Retido na Fonte"}, {"15", "I1 - Isento"},
                                {"16", "N1 - Não Tributado"}};

// Joins the parts that have text and skips blank ones, so no separator is left hanging: a name and
// an empty telephone give just the name, and all parts blank give an empty string.
QString juntos(const QStringList& partes) {
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    return cheias.join(QStringLiteral(" - "));
}

} // namespace

QStringList LinhasComercializado(const EstadoGlobal& g) {
    QStringList linhas;
    // The telephone is tested before its label is added; otherwise "Fone: " alone would count as a
    // part with text and be shown without a number.
    const QString fone = g.ComercializadoFone.trimmed();
    linhas << juntos({g.ComercializadoNome, fone.isEmpty() ? QString() : QStringLiteral("Fone: ") + fone});
    if (!g.ComercializadoEmail.trimmed().isEmpty())
        linhas << g.ComercializadoEmail.trimmed();
    // juntos gives an empty string when name and telephone are both blank, and that line is
    // dropped here. The result therefore has zero to two lines, and the e-mail may be the first.
    linhas.removeAll(QString());
    return linhas;
}

QString LinhaDesenvolvido(const EstadoGlobal& g) { return juntos({g.DesenvolvedorRazaoSocial, g.DesenvolvedorEmail}); }

Frm_HelpProdutoEdit::Frm_HelpProdutoEdit(Contexto& ctx, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Frm_HelpProdutoEdit"));
    setWindowTitle(QStringLiteral(" Help Cadastro Produtos"));
    setModal(true);

    // The picture across the top: the program's name on the highlight colours.
    auto* figura = new QLabel(QStringLiteral("Lumivo"), this);
    figura->setObjectName(QStringLiteral("Picture1"));
    figura->setAlignment(Qt::AlignCenter);
    figura->setAutoFillBackground(true);
    figura->setBackgroundRole(QPalette::Highlight);
    figura->setForegroundRole(QPalette::HighlightedText);
    QFont ff = figura->font();
    ff.setPointSize(20);
    ff.setBold(true);
    ff.setItalic(true);
    figura->setFont(ff);
    figura->setMinimumHeight(60);

    auto* quadro = new QGroupBox(QStringLiteral("CÓDIGO SITUAÇÃO TRIBUTÁRIA"), this);
    quadro->setObjectName(QStringLiteral("Frame1"));
    // Without this the group box would not paint the grey background set in its palette just
    // below.
    quadro->setAutoFillBackground(true);
    QPalette cinza = quadro->palette();
    cinza.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    quadro->setPalette(cinza);
    auto* grade = new QGridLayout(quadro);
    int linha = 0;
    for (const IndiceST& i : Indices) {
        auto* indice = new QLabel(QString::fromLatin1(i.indice), quadro);
        indice->setObjectName(QStringLiteral("indice%1").arg(linha));
        QPalette azul = indice->palette();
        azul.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        indice->setPalette(azul);
        QFont fi = indice->font();
        fi.setBold(true);
        indice->setFont(fi);
        // The texts hold accented letters, as in "Não Tributado", and are read as UTF-8; the
        // indexes are plain digits, for which Latin-1 is enough.
        auto* texto = new QLabel(QString::fromUtf8(i.texto), quadro);
        texto->setObjectName(QStringLiteral("texto%1").arg(linha));
        grade->addWidget(indice, linha, 0);
        grade->addWidget(texto, linha, 1);
        ++linha;
    }
    grade->setColumnStretch(1, 1);

    // Makes a centred label owned by the dialog; the caller only has to add it to the layout.
    auto centro = [this](const QString& t, const char* nome, bool negrito) {
        auto* l = new QLabel(t, this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignCenter);
        if (negrito) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(figura);
    raiz->addWidget(quadro);
    raiz->addWidget(centro(QStringLiteral("Comercializado por:"), "lblComercializado", true));
    const QStringList venda = LinhasComercializado(*ctx.g);
    // Object names go by position and not by content: when only the e-mail is set, it is the one
    // named lblComercializado1.
    for (qsizetype i = 0; i < venda.size(); ++i)
        raiz->addWidget(centro(venda[i], i == 0 ? "lblComercializado1" : "lblComercializado2", false));
    raiz->addWidget(centro(QStringLiteral("Desenvolvido por:"), "lblDesenvolvido", true));
    raiz->addWidget(centro(LinhaDesenvolvido(*ctx.g), "lblDesenvolvido1", false));
    // Done after the last widget is added, because sizeHint measures the finished layout. The
    // larger value wins on each side, so a long company line widens the window instead of being
    // cut.
    setFixedSize(qMax(pxDeTwips(6900), sizeHint().width()), qMax(pxDeTwips(7020), sizeHint().height()));
    CentralizaJanela(*this);
}

// Esc closes this window, unlike Frm_Manutencao and Frm_UN, which swallow the key.
void Frm_HelpProdutoEdit::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace lumivo
