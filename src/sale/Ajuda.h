/*
 * Fixed Portuguese text for the key help, held as flat rows that carry their group title with
 * them. Linhas and Suporte each build their list on the first call and then hand out the same
 * read-only list, so callers share one copy. The rows only describe keys; nothing here binds or
 * handles one.
 */
#pragma once
// The key help window frmAjuda as data: its framed groups of key legends and meanings, in order.

#include <QList>
#include <QString>

namespace lumivo::Ajuda {

// One key per row. The group title quadro is repeated on each row of its group, and its leading
// and trailing spaces are part of the text, so a comparison has to include them.
struct LinhaAjuda {
    QString quadro;
    QString legenda;
    QString significado;
};

inline QString Legenda() { return QStringLiteral("Teclas e funções"); }

// The list is a static local of an inline function: there is one for the whole program, and the
// reference stays valid until the program ends.
inline const QList<LinhaAjuda>& Linhas() {
    // Rows of one group stand next to each other: three for " Venda ", then three for " Clientes
    // ", then six payment keys. A key added away from its group would split that group for a
    // reader that starts a new frame whenever quadro changes.
    static const QList<LinhaAjuda> linhas = {
        {QStringLiteral(" Venda "), QStringLiteral("[ P ]"), QStringLiteral("Pesquisa produto")},
        {QStringLiteral(" Venda "), QStringLiteral("[ F ]"), QStringLiteral("Totaliza atacado")},
        {QStringLiteral(" Venda "), QStringLiteral("[ B ]"), QStringLiteral("Lê dados da balança")},
        {QStringLiteral(" Clientes "), QStringLiteral("[ESPAÇO]"), QStringLiteral("Seleciona cliente")},
        {QStringLiteral(" Clientes "), QStringLiteral("[CTRL]+[ESPAÇO]"), QStringLiteral("Limpa cliente")},
        {QStringLiteral(" Clientes "), QStringLiteral("[ALT]+[ESPAÇO]"), QStringLiteral("Cliente temporário")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F1]"), QStringLiteral("Dinheiro")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F2]"), QStringLiteral("Cheque")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F3]"), QStringLiteral("Rec Diversos")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F4]"), QStringLiteral("Outros")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F5]"), QStringLiteral("Cartão")},
        {QStringLiteral(" Formas de Pagamento "), QStringLiteral("[F6]"), QStringLiteral("PIX")},
        {QStringLiteral(" Cancelamentos "), QStringLiteral("[ C ]"), QStringLiteral("Cancela venda em tela")},
        {QStringLiteral(" Cancelamentos "), QStringLiteral("[ i ]"), QStringLiteral("Cancela item selecionado")},
        {QStringLiteral(" Descontos / Acrescimos "), QStringLiteral("[ - ou D ]"), QStringLiteral("Desconto")},
        {QStringLiteral(" Descontos / Acrescimos "), QStringLiteral("[ + ]"), QStringLiteral("Acréscimo")},
        {QStringLiteral(" Descontos / Acrescimos "), QStringLiteral("[ * ou X ]"), QStringLiteral("Quantidade")},
        {QStringLiteral(" Comunicação "), QStringLiteral("[ S ]"), QStringLiteral("Verifica servidor SEFAZ")},
        {QStringLiteral(" Consulta "), QStringLiteral("[ V ]"), QStringLiteral("Consulta vendas")},
        {QStringLiteral(" Consulta "), QStringLiteral("[ O ]"), QStringLiteral("Pedido de vendas")},
        {QStringLiteral(" Configuração "), QStringLiteral("[ F10 / F11 ]"), QStringLiteral("Tela de vendas")},
        {QStringLiteral(" Configuração "), QStringLiteral("[ T ]"), QStringLiteral("Cores da tela de vendas")},
    };
    return linhas;
}

// The support contact under the groups.
inline const QStringList& Suporte() {
    // The order carries meaning, since the hours in the third entry finish the sentence begun in
    // the second.
    static const QStringList linhas = {QStringLiteral("Suporte Lumivo"), QStringLiteral("Atendimento de segunda a sábado"),
                                       QStringLiteral("das 8h às 20h"),
                                       QStringLiteral("Chamados pelo botão ao lado")};
    return linhas;
}

} // namespace lumivo::Ajuda
