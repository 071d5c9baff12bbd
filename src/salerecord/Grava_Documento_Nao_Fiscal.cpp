#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include "device/Comandos_Impressora.h"
#include "salerecord/GravacaoVenda.h"

namespace lumivo::PAF {

using GravacaoVenda::acrescentaLinha;
using GravacaoVenda::dataECF;
using GravacaoVenda::usuarioECF;

bool Grava_Documento_Nao_Fiscal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Documento Não Fiscal!");
    const int tipo = g.TipoDocumentoNaoFiscal;
    (void)Comandos_Impressora::NumeroOperacoesNaoFiscais(ctx);
    if (tipo == 0)
        (void)Comandos_Impressora::ContadorComprovantesCredito(ctx);
    else
        (void)Comandos_Impressora::ContadorRelatoriosGerenciais(ctx);

    const bool ok = acrescentaLinha(ctx, ctx.form2->BD_Geral, QStringLiteral("Tb_NFiscal"), QStringLiteral("ID"), mensagem,
                                    [&](Cursor& c) {
        c.definir(QStringLiteral("N_Fiscal"), g.NumeroSerieECF.trimmed());
        c.definir(QStringLiteral("MF_Adicional"), g.MFAdicional.trimmed());
        c.definir(QStringLiteral("Modelo_IF"), g.ModeloECF.trimmed());
        // The document rows take "01" for an empty user number, unlike the sale rows.
        c.definir(QStringLiteral("N_Usuario"),
                  g.NumeroUsuarioECF.trimmed().isEmpty() ? QStringLiteral("01") : usuarioECF(g));
        c.definir(QStringLiteral("COO"), g.NumeroCOO.toString());
        c.definir(QStringLiteral("GNF"), static_cast<qint64>(g.ContadorGNF));
        c.definir(QStringLiteral("Data_Fim"), dataECF(g));
        c.definir(QStringLiteral("Hora_Fim"), g.HoraECF);
        if (tipo == 0)
            c.definir(QStringLiteral("CDC"), static_cast<qint64>(g.ContadorCDC));
        else if (tipo == 1)
            c.definir(QStringLiteral("GRG"), static_cast<qint64>(g.ContadorGRG));
        c.definir(QStringLiteral("Denominacao"),
                  tipo == 0 ? QStringLiteral("CC") : tipo == 1 ? QStringLiteral("RG") : QStringLiteral("CN"));
    });
    if (!ok)
        return false;
    g.TipoDocumentoNaoFiscal = 0;
    return true;
}

void FechaRelatorioGerencial(Contexto& ctx, bool aberto) {
    (void)Comandos_Impressora::FechaComprovanteNaoFiscalVinculado(ctx);
    if (!aberto || !Comandos_Impressora::FechouNaoFiscal(ctx))
        return;
    (void)Comandos_Impressora::NumeroCupom(ctx);
    ctx.g->TipoDocumentoNaoFiscal = 1;
    (void)Grava_Documento_Nao_Fiscal(ctx);
}

} // namespace lumivo::PAF
