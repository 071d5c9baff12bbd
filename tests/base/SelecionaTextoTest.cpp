// Got-focus selection: the whole text of a text box or masked box, nothing for other controls.
#include "base/ui/SelecionaTexto.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lumivo;

namespace {

// The cursor starts at 3 to show that the selection runs from position 0 and not from the cursor.
// In the masked box the typed digits 16122026 become 16/12/2026, and the separators are selected
// too.
TEST(SelecionaTexto, CaixaDeTextoEMascaraTemTudoSelecionado) {
    QLineEdit texto(QStringLiteral("7891234567890"));
    texto.setCursorPosition(3);
    Variaveis_Globais::SelecionaTexto(&texto);
    EXPECT_EQ(texto.selectedText(), QStringLiteral("7891234567890"));
    EXPECT_EQ(texto.selectionStart(), 0);

    QLineEdit data;
    data.setInputMask(QStringLiteral("99/99/9999"));
    data.setText(QStringLiteral("16122026"));
    Variaveis_Globais::SelecionaTexto(&data);
    EXPECT_EQ(data.selectedText(), QStringLiteral("16/12/2026"));
}

TEST(SelecionaTexto, BotaoListaOuNenhumFocoNaoMudamNada) {
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* texto = new QLineEdit(QStringLiteral("abc"), &janela);
    auto* botao = new QPushButton(QStringLiteral("OK"), &janela);
    auto* lista = new QListWidget(&janela);
    lista->addItems({QStringLiteral("um"), QStringLiteral("dois")});
    lista->setCurrentRow(1);
    layout->addWidget(texto);
    layout->addWidget(botao);
    layout->addWidget(lista);
    // Selects just the "b" of "abc". A call that wrongly reached this box would widen the
    // selection to the whole text, so the partial one acts as the marker for "nothing changed".
    texto->setSelection(1, 1);

    Variaveis_Globais::SelecionaTexto(botao);
    Variaveis_Globais::SelecionaTexto(lista);
    Variaveis_Globais::SelecionaTexto(nullptr);
    EXPECT_EQ(texto->selectedText(), QStringLiteral("b"));
    EXPECT_EQ(lista->currentRow(), 1);
    EXPECT_TRUE(lista->selectedItems().size() <= 1);

    // The focused control of the application decides.
    janela.show();
    janela.activateWindow();
    botao->setFocus();
    QCoreApplication::processEvents();
    // Without an argument the function takes the focused control. The button has been given focus,
    // so the text box must keep its partial selection.
    Variaveis_Globais::SelecionaTexto();
    EXPECT_EQ(texto->selectedText(), QStringLiteral("b"));
    texto->setFocus();
    QCoreApplication::processEvents();
    // Some platforms do not activate a window on request, and then no widget has focus. The check
    // runs only when the box really received it.
    if (QApplication::focusWidget() == texto) {
        Variaveis_Globais::SelecionaTexto();
        EXPECT_EQ(texto->selectedText(), QStringLiteral("abc"));
    }
}

} // namespace
