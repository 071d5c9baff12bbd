#include "base/ConectaBancos.h"

#include "base/AtualizaBD.h"
#include "base/ErroConfiguracao.h"
#include "base/Instalacao.h"
#include "base/Mod_ICMP.h"
#include "base/ParametrosBD.h"
#include "base/ParametrosRede.h"
#include "base/Relogio.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace lumivo {

namespace Funcoes_Genericas {

namespace {

void apontar(Cursor* c, const FonteDados& f) {
    if (c)
        c->apontar(f);
}

// The REDE setting as the file holds it, read before the settings themselves: it decides whether
// the local products are a disposable copy of the server's (network) or the only copy there is.
// Unreadable counts as stand-alone, which deletes nothing.
bool arquivoEmModoRede(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = :d ORDER BY ID_Parametro")))
        return false;
    q.bindValue(QStringLiteral(":d"), QStringLiteral("REDE"));
    if (!q.exec())
        return false;
    bool rede = false;
    while (q.next()) { // a key written twice: the later row wins, as in the settings read
        const QString v = q.value(0).toString();
        const auto n = numeroDeTexto(v);
        rede = !v.isEmpty() && n && *n != 0;
    }
    return rede;
}

void apagaProdutosLocais(Contexto& ctx) {
    const FonteDados odbc = FonteLocal(ctx, TipoConexao::LocalODBC);
    {
        QSqlDatabase db = Banco::conexao(odbc);
        if (db.isOpen() && arquivoEmModoRede(db)) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DELETE FROM PRODUTOS"));
        }
    }
    Banco::fechar(odbc);
}

} // namespace

FonteDados FonteLocal(const Contexto& ctx, TipoConexao tipo) { return FonteDados::local(ctx.amb->pastaPrograma, tipo); }

FonteDados FontePastaDados(const Contexto& ctx) {
    return FonteDados::local(PastaDadosMapeada(ctx), TipoConexao::PastaDados);
}

FonteDados FonteServidor(const Contexto& ctx) { return FonteDados::doServidor(ctx.g->ServidorBD); }

bool ConectaBancos(Contexto& ctx) { return ConectaBancos(ctx, {}); }

bool ConectaBancos(Contexto& ctx, const EtapasConexao& etapas) {
    EstadoGlobal& g = *ctx.g;
    CursoresForm2* f = ctx.form2;

    // 1. First frame number of the Yanco printer, 1 to 1000.
    g.SequenciaYanco = static_cast<qint32>(QRandomGenerator::global()->bounded(1000)) + 1;

    // 2. Local cursors. Loading the purchase-entry and product-list windows is their own business.
    const FonteDados local = FonteLocal(ctx);
    const FonteDados curta = FonteLocal(ctx, TipoConexao::LocalCurta);
    if (f) {
        f->Ado_Parametros.apontar(curta);
        f->BD_Prod.apontar(local);
        f->BD.apontar(local);
    }
    if (ctx.entrada)
        ctx.entrada->Ado_Venda.apontar(local);
    if (f) {
        f->BD_Est.apontar(local);
        f->BD_Geral.apontar(local);
        f->BD_Geral1.apontar(local);
    }
    if (ctx.vendaItem) {
        ctx.vendaItem->Ado_Cupom.apontar(local);
        ctx.vendaItem->Ado_Item.apontar(local);
    }
    if (f) {
        f->Ado_ProdutoLocal.apontar(local);
        f->Ado_Totais.apontar(local);
        f->Ado_NFCe.apontar(curta);
        f->Ado_NFCe_Item.apontar(curta);
    }

    // 3. In network mode the server holds the product master and the local table starts empty.
    apagaProdutosLocais(ctx);

    // 4 to 6. Local schema, defaults, terminal settings.
    AtualizaBDLocal(ctx);
    const QDate hoje = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
    Variaveis_Globais::InicializaVariaveis(g, hoje, ctx.amb->pastaPrograma,
                                           InstalacaoConfig::carregar(ctx.amb->pastaPrograma, ctx.cofre));
    LeParametrosBD(ctx);

    // 7. Product-list print, on the data-folder copy just read.
    if (ctx.produtos)
        ctx.produtos->Ado_Imp.apontar(FontePastaDados(ctx));

    // 8. Server schema, whatever the mode; a silent server costs at most its short time-out.
    AtualizaBDServidor(ctx);

    // 9. Ping in network mode only.
    bool respondeu = false;
    if (g.ModoRede) {
        if (etapas.VerificaServidor)
            etapas.VerificaServidor(ctx);
        else
            Mod_ICMP::VerificaServidor(ctx);
        respondeu = g.StatusServidor == Mod_ICMP::IP_SUCCESS;
    }

    // 10. Server cursors.
    const FonteDados servidor = FonteServidor(ctx);
    if (f) {
        if (respondeu) {
            f->Ado_Atualiza.apontar(servidor);
            f->Ado_Atualiza1.apontar(servidor);
            f->Ado_ParametrosRede.apontar(servidor);
            f->Ado_produtoRede.apontar(servidor);
            f->BD_Prod.apontar(FontePastaDados(ctx));
            f->Ado_Rede1.apontar(servidor);
            f->Ado_Rede2.apontar(servidor);
            f->Ado_XML.apontar(servidor);
            f->Ado_PrefixoGtin.apontar(servidor);
        } else {
            f->Ado_ParametrosRede.apontar(servidor);
        }
    }

    // 11. The shop's settings, only with a server address.
    if (!g.IPServidor.trimmed().isEmpty()) {
        if (etapas.LeParametrosBDRede)
            etapas.LeParametrosBDRede(ctx);
        else
            LeParametrosBDRede(ctx);
    }
    return true;
}

void GeraMovimentoECFServidor(Contexto& ctx) {
    CursoresForm2* f = ctx.form2;
    const FonteDados servidor = FonteServidor(ctx);
    apontar(f ? &f->BD_Geral : nullptr, servidor);
    apontar(f ? &f->BD_Geral1 : nullptr, servidor);
    apontar(f ? &f->BD_Prod : nullptr, servidor);
    // Back on the local file on every way out, also when the writer gives up half-way.
    struct Volta {
        Contexto& ctx;
        ~Volta() {
            CursoresForm2* cf = ctx.form2;
            const FonteDados local = FonteLocal(ctx);
            apontar(cf ? &cf->BD_Geral : nullptr, local);
            apontar(cf ? &cf->BD_Geral1 : nullptr, local);
            apontar(cf ? &cf->BD_Prod : nullptr, local);
        }
    } volta{ctx};
    PAF::Gera_Movimento_ECF(ctx);
}

} // namespace Funcoes_Genericas

namespace PAF {

namespace {
std::function<void(Contexto&)>& gerador() {
    static std::function<void(Contexto&)> g;
    return g;
}
} // namespace

void definirGeradorMovimentoECF(std::function<void(Contexto&)> g) { gerador() = std::move(g); }

void Gera_Movimento_ECF(Contexto& ctx) {
    if (const auto& g = gerador())
        g(ctx);
}

} // namespace PAF
} // namespace lumivo
