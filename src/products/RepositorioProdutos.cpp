#include "products/RepositorioProdutos.h"

#include <array>

namespace lumivo::Produtos {

namespace {

struct Situacao {
    const char* indice;
    const char* texto;
};

// Fixed: the rates programmed on the printer are not consulted.
constexpr std::array<Situacao, 9> Situacoes{{{"01", "T03,00"},
                                             {"02", "T07,00"},
                                             {"03", "T12,00"},
                                             {"04", "T17,00"},
                                             {"05", "T25,00"},
                                             {"06", "T19,00"},
                                             {"14", "F1"},
                                             {"15", "I1"},
                                             {"16", "N1"}}};

// The grid's columns by the names the window reads, the same in every list.
QString colunas(const QString& estoque) {
    return QStringLiteral("PRODUTOS.CODIGO AS Codigo, DESCRICAO, ABREVIACAO, Referencia, DEP, "
                          "Situacao_Tributaria, UN, ") +
           estoque + QStringLiteral(" AS QD, PRECO, Preco_Atacado, IAT, IPPT");
}

ConsultaLista base(const FonteDados& fonte) {
    ConsultaLista c;
    c.fonte = fonte;
    c.ordem = OrdemLista();
    c.chave = ChaveLista();
    return c;
}

} // namespace

std::optional<QString> SituacaoTributaria(const QString& st) {
    const QString t = st.trimmed();
    for (const Situacao& s : Situacoes)
        if (t == QLatin1String(s.indice))
            return QString::fromLatin1(s.texto);
    return std::nullopt;
}

QString OrdemLista() {
    return QStringLiteral("COALESCE(DESCRICAO, '')");
}
QString ChaveLista() {
    return QStringLiteral("PRODUTOS.CODIGO");
}

ConsultaLista ListaLocal(const FonteDados& fonte) {
    ConsultaLista c = base(fonte);
    c.colunas = colunas(QStringLiteral("PRODUTOS.QD"));
    c.origem = QStringLiteral("PRODUTOS");
    return c;
}

ConsultaLista ListaServidor(const FonteDados& fonte, const QString& referencia) {
    ConsultaLista c = base(fonte);
    c.colunas = colunas(QStringLiteral("Tb_Estoque.QD"));
    c.origem = QStringLiteral("PRODUTOS INNER JOIN Tb_Estoque ON Tb_Estoque.Codigo = PRODUTOS.CODIGO");
    if (!referencia.trimmed().isEmpty())
        c.filtro = Banco::condicaoContem(QStringLiteral("Referencia"), referencia.trimmed(),
                                         QStringLiteral(":ref"), c.binds);
    return c;
}

ConsultaLista ListaLocalPorReferencia(const FonteDados& fonte, const QString& referencia) {
    ConsultaLista c = ListaLocal(fonte);
    if (!referencia.trimmed().isEmpty())
        c.filtro = Banco::condicaoContem(QStringLiteral("Referencia"), referencia.trimmed(),
                                         QStringLiteral(":ref"), c.binds);
    return c;
}

} // namespace lumivo::Produtos
