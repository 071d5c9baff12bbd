// The emission of a closed receipt's note: converter and component prepared, contingency
// stamped, number taken, groups built, note closed, key read, signed, then sent or stored.

#include "nfce/EmissaoNFCe.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeracaoNFCe.h"
#include "base/Utilidades.h"
#include "base/Relogio.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/ConversorNFCe.h"
#include "nfce/CupomLocal.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/MontaNFCe.h"

#include <algorithm>
#include <cmath>

namespace lumivo::Funcoes_NFCe {

namespace {

// The manual version "6.0" as the Brazilian regional format reads it ("." groups thousands),
// matching the component's vm60 templates.
constexpr int VersaoManual = 60;

struct Falha {
    QString descricao;
};

void exige(const ResultadoOperacao& r) {
    if (!r.ok())
        throw Falha{r.mensagem};
}

// The 44 digits after the last `infNFe Id="NFe`.
QString chaveDe(const QString& xml) {
    const QString marca = QStringLiteral("infNFe Id=");
    const qsizetype p = xml.lastIndexOf(marca);
    const QString chave = p < 0 ? QString() : xml.mid(p + marca.size() + 4, 44);
    if (chave.size() != 44 || !std::all_of(chave.cbegin(), chave.cend(), [](QChar c) { return c.isDigit(); }))
        throw Falha{QStringLiteral("Chave de acesso não encontrada no XML da NFC-e: NFC-e não emitida!")};
    return chave;
}

} // namespace

void Assina_Xml(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.XMLNFCe = g.ComponenteNFCe->AssinaXml(g.XMLNFCe.trimmed());
    if (g.TipoEmissaoNFCe == 1)
        exige(Grava_Xml_Contingencia(ctx));
}

ResultadoOperacao DevolveNumeroNFCe(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    const qint64 numero = std::llround(g.NumeroNFCe);
    Cursor ecf(QStringLiteral("Ado_Totais"));
    ecf.apontar(cupom_local::arquivoLocal(ctx));
    const auto erro = [&ecf] {
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao devolver o número da NFC-e: ") + ecf.erro().descricao);
    };
    Transacao t(ecf.banco());
    const int linhas = ecf.executar(QStringLiteral("UPDATE Tb_ECF SET nNFCe = :numero WHERE nNFCe = :seguinte"),
                                    {{QStringLiteral(":numero"), numero}, {QStringLiteral(":seguinte"), numero + 1}});
    if (linhas < 0)
        return erro();
    if (linhas == 0) {
        if (!ecf.abrir(QStringLiteral("SELECT nNFCe FROM Tb_ECF ORDER BY ID_ECF")))
            return erro();
        qint64 contador = 0;
        if (!ecf.vazio()) {
            ecf.primeiro();
            contador = ecf.campo(QStringLiteral("nNFCe")).toLongLong();
        }
        const QString chave = g.ChaveNFCe.trimmed();
        if (contador > numero + 1) {
            // Later notes took the numbers after it: it stays out of the series, so it is listed
            // for voiding as a key the authority does not hold (the voiding window offers it, the
            // voiding clears it), never left a hole nobody voids.
            if (!nfce::FormatoChave(chave) || chave.mid(25, 9).toLongLong() != numero) {
                Funcoes_Genericas::GravaLog(
                    ctx, QStringLiteral("Número %1 da NFC-e não devolvido (contador em %2): inutilize-o").arg(numero).arg(contador));
            } else if (ecf.executar(QStringLiteral("INSERT INTO Tb_NFCePendente (Chave_NFCe, CCF, S_Fiscal, nNFCe, Situacao, "
                                                   "Data_Registro) VALUES (:chave, :ccf, :serie, :numero, 'INUTILIZAR', :data) "
                                                   "ON CONFLICT (Chave_NFCe) DO UPDATE SET Situacao = 'INUTILIZAR'"),
                                    {{QStringLiteral(":chave"), chave},
                                     {QStringLiteral(":ccf"), cupom_local::ccfAtual(ctx)},
                                     {QStringLiteral(":serie"), g.NumeroSerieECF.trimmed()},
                                     {QStringLiteral(":numero"), numero},
                                     {QStringLiteral(":data"), ctx.relogio->agora()}}) != 1) {
                return erro();
            }
        }
    }
    if (!t.commit())
        return erro();
    return ResultadoOperacao::feito();
}

ResultadoOperacao Gera_NFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    bool numeroTomado = false;
    QString descricao;
    try {
        if (!g.ComponenteNFCe)
            throw Falha{QStringLiteral("Componente NFC-e não carregado: NFC-e não emitida!")};
        spdNFe& componente = *g.ComponenteNFCe;
        ConversorNFCe conversor;
        componente.DefineVersaoManual(VersaoManual);
        conversor.DefineVersaoEsquema(QStringLiteral("PL_009k"));
        conversor.DefineArquivoDataSets(ctx.amb->pastaPrograma +
                                        QStringLiteral("/Templates/vm60/Conversor/NFCeDataSets.xml"));
        componente.DefineIdCsc(g.IdTokenNFCe);
        componente.DefineCsc(g.TokenNFCe);
        // Every note issued off-line carries the moment it was built as its contingency entry.
        if (g.TipoEmissaoNFCe == 1)
            exige(Entra_Contingencia(ctx));
        conversor.NovaNota();
        exige(Funcoes_Genericas::ProximoNumeroNFCe(ctx));
        numeroTomado = true;

        CamposNFCe campos;
        exige(MontaNFCe(ctx, campos));
        campos.aplica(conversor);
        conversor.FechaNota();
        g.XMLNFCe = conversor.XmlGerado();
        g.ChaveNFCe = chaveDe(g.XMLNFCe);
        Assina_Xml(ctx);
        return ResultadoOperacao::feito();
    } catch (const Falha& f) {
        descricao = f.descricao;
    } catch (const ErroComponenteNFCe& e) {
        descricao = e.descricao();
    }
    if (descricao.isEmpty())
        descricao = QStringLiteral("Erro ao gerar a NFC-e: NFC-e não emitida!");
    // Nothing left the terminal: the authority holds no note of this number.
    if (numeroTomado) {
        if (const ResultadoOperacao r = DevolveNumeroNFCe(ctx); !r.ok())
            descricao += QLatin1Char('\n') + r.mensagem;
    }
    g.XMLNFCe.clear();
    return ResultadoOperacao::recusa(descricao);
}

EmissaoNFCe Emite_NFCe(Contexto& ctx, qint16& serie) {
    EstadoGlobal& g = *ctx.g;
    g.MotivoRetornoNFCe.clear();
    // A note of this sale sent without a final answer is settled before any other is made.
    if (const std::optional<EmissaoNFCe> pendente = Consulta_Pendente(ctx))
        return *pendente;
    if (const ResultadoOperacao r = Gera_NFCe(ctx); !r.ok()) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e não emitida (série %1): %2").arg(serie).arg(r.mensagem));
        ctx.msg->erro(r.mensagem, g.TituloSistema);
        // The payments were taken for a note that was never made: the sale is paid again.
        if (const ResultadoOperacao d = Trata_Rejeicao(ctx, false); !d.ok())
            ctx.msg->erro(d.mensagem, g.TituloSistema);
        return EmissaoNFCe::NaoEmitida;
    }
    return g.TipoEmissaoNFCe == 0 ? Transmite_NFCe(ctx) : Imprime_Danfe_Contingencia(ctx);
}

} // namespace lumivo::Funcoes_NFCe
