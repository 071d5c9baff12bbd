#include "products/ManutencaoEstoque.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Variaveis_Globais.h"
#include "products/EdicaoProduto.h"

namespace lumivo {

namespace {

QString duasCasasEstoque(const Decimal& d) { return textoDecimalBrasil(d.arredondado(2), 2, true); }

} // namespace

ManutencaoEstoque::ManutencaoEstoque(Contexto& ctx, EdicaoProduto& editor) : m_ctx(ctx), m_editor(editor) {}

void ManutencaoEstoque::MostraProduto() {
    const EstadoGlobal& g = *m_ctx.g;
    Ret_Cod = g.CodigoProdutoSelecionado;
    Ret_Desc = g.VariavelAuxiliar;
    m_atual = g.QuantidadeEstoque;
    Ret_Atual = Ret_Estoque = duasCasasEstoque(m_atual);
    Text1 = QStringLiteral("0,00");
    // The first control of the Tab order takes the focus, which selects it.
    foco = QStringLiteral("Opt_Entrada");
    Opt_Entrada = true;
    Opt_Saida = false;
}

void ManutencaoEstoque::Text1_GotFocus() {
    // A movement in the box was applied when the box was left: undo it before it is typed again.
    if (Text1 != QLatin1String("0,00")) {
        Ret_Estoque = Ret_Atual;
        m_ctx.g->QuantidadeEstoque = m_atual;
    }
}

void ManutencaoEstoque::Text1_LostFocus() {
    const Decimal movimento = numeroDaCaixa(Text1).value_or(Decimal());
    Decimal& q = m_ctx.g->QuantidadeEstoque;
    // The option selected now counts; choosing the other one later changes nothing until the box
    // is entered and left again.
    q = Opt_Entrada ? q + movimento : q - movimento;
    Ret_Estoque = duasCasasEstoque(q);
}

void ManutencaoEstoque::Cmd_Confirma_Click() {
    m_editor.defineEstoque(m_ctx.g->QuantidadeEstoque);
    if (m_editor.GravaProduto()) {
        gravou = true;
        fechada = true;
        m_editor.LimpaTela();
        return;
    }
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Erro ao Gravar Dados"), Icone::Nenhum, Botoes::Ok, 1});
}

} // namespace lumivo
