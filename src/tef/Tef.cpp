#include "tef/Tef.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "tef/ArquivosTef.h"
#include "tef/TefInterno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumivo::Tef {

namespace {

const QString kLinhaFinal = QStringLiteral("999-999 = 0");
// The fixed text of every card-sale request; no reader looks at it.
const QString kTextoCRT = QStringLiteral("LUMIVO PDV - AUTOMAÇÃO COMERCIAL");

bool ativo(const EstadoGlobal& g) { return g.GerenciadorTEFAtivo.trimmed() == QLatin1String("1"); }

QString linha(const char* campo, const QString& valor) { return QLatin1String(campo) + QStringLiteral(" = ") + valor; }

// The request lines with CR LF between them and none after the last.
QByteArray compoe(const QStringList& linhas) { return ArquivosTef::codifica(linhas.join(QStringLiteral("\r\n"))); }

// Takes the identification of the next request: the stored value names it, and the row moves on
// before the request exists.
std::optional<QString> tomaIdentificacao(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!Le_ID_TEF(ctx))
        return std::nullopt;
    g.IdentificacaoTEF = g.ContadorTEF;
    const QString id = QStringLiteral("%1").arg(g.IdentificacaoTEF.toLongLong(), 10, 10, QLatin1Char('0'));
    g.ContadorTEF = g.ContadorTEF.toLongLong() + 1;
    if (!Grava_ID_TEF(ctx))
        return std::nullopt;
    return id;
}

// CNF and NCN: the command and the response's lines of fields 001, 010, 012, 027 and 999, in
// the response's order, each with CR LF.
std::optional<QByteArray> copiaResposta(Contexto& ctx, const char* comando) {
    const EstadoGlobal& g = *ctx.g;
    const QString resposta = ArquivosTef::arquivo(ctx, g.PastaRespTef, ArquivosTef::ArquivoResposta);
    const auto linhas = ArquivosTef::linhas(resposta);
    if (!linhas || !QFileInfo(resposta).isFile()) {
        interno::avisa(ctx, QStringLiteral("Resposta do Gerenciador TEF não encontrada: ") +
                                (resposta.isEmpty() ? g.PastaRespTef : resposta));
        return std::nullopt;
    }
    QByteArray r = QByteArray("000-000 = ") + comando + "\r\n";
    for (const QByteArray& l : *linhas) {
        const QByteArray campo = l.left(3);
        if (campo == "001" || campo == "010" || campo == "012" || campo == "027" || campo == "999")
            r += l + "\r\n";
    }
    // The check that follows clears this answer once the manager acknowledged it.
    interno::notaTratada(ctx, interno::identificacao(resposta));
    return r;
}

} // namespace

// ---- identification counter ----

bool Le_ID_TEF(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE DESCRICAO = 'ID_TEF'");
    Cursor& bd = ctx.form2->BD_Geral;
    const Parametros id{{QStringLiteral(":d"), QStringLiteral("ID_TEF")}};
    bool ok = bd.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"), id);
    if (ok && bd.vazio()) {
        bd.novo();
        bd.definir(QStringLiteral("DESCRICAO"), QStringLiteral("ID_TEF"));
        bd.definir(QStringLiteral("VALOR"), QStringLiteral("1"));
        ok = bd.gravar() && bd.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"), id);
    }
    bool numero = false;
    const qlonglong valor = ok && !bd.vazio() ? bd.texto(QStringLiteral("VALOR")).trimmed().toLongLong(&numero) : 0;
    if (!ok || bd.vazio() || !numero || valor < 0) {
        interno::avisa(ctx, QStringLiteral("Não foi possível ler a identificação TEF (ID_TEF)."));
        return false;
    }
    g.ContadorTEF = valor;
    return true;
}

bool Grava_ID_TEF(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE DESCRICAO = 'ID_TEF'");
    Cursor& bd = ctx.form2->BD_Geral;
    if (bd.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"),
                       {{QStringLiteral(":d"), QStringLiteral("ID_TEF")}}) &&
        !bd.vazio()) {
        bd.primeiro();
        bd.definir(QStringLiteral("VALOR"), QString::number(g.ContadorTEF.toLongLong()));
        if (bd.gravar())
            return true;
    }
    interno::avisa(ctx, QStringLiteral("Não foi possível gravar a identificação TEF (ID_TEF)."));
    return false;
}

// ---- requests ----

namespace {

// ADM, CRT and CHQ once their manager is active: the identification, the lines after it (CRT
// and CHQ carry the receipt counter and the amount first), the hand-over, and the transaction
// under way. ADM and CRT start the answer timer; the payment routine does it for CHQ.
bool solicita(Contexto& ctx, const QString& comando, const QStringList& linhasFinais, bool venda, bool apagaCopia,
              bool temporizador) {
    EstadoGlobal& g = *ctx.g;
    if (!interno::pastaRequisicaoPronta(ctx))
        return false;
    if (venda)
        Comandos_Impressora::NumeroCupom(ctx);
    const auto id = tomaIdentificacao(ctx);
    if (!id)
        return false;
    QStringList linhas{linha("000-000", comando), linha("001-000", *id)};
    if (venda)
        linhas << linha("002-000", g.NumeroCOO.toString()) << linha("003-000", g.ValorTEFCentavos);
    linhas << linhasFinais << kLinhaFinal;
    if (!interno::entrega(ctx, compoe(linhas), apagaCopia))
        return false;
    g.TransacaoTEFEmCurso = 1;
    if (temporizador)
        interno::Tmp_Tef(ctx, true);
    return true;
}

} // namespace

void Solicita_ADM(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    (void)solicita(ctx, QStringLiteral("ADM"), {}, false, true, true);
}

bool Solicita_CRT(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    // ModoTEF says whether the request activates first; the activation is the one of the manager
    // whose folders are in use, since choosing Hipercard leaves ModoTEF as an earlier sale set it
    // (the TecBan one would ask, and delete files, in Hipercard's folders).
    if (g.ModoTEF == QLatin1String("PADRAO") || g.ModoTEF == QLatin1String("TECBAN")) {
        const auto gerente = interno::gerenteEmUso(ctx);
        const bool tecBan = gerente ? *gerente == interno::Gerente::TecBan : g.ModoTEF == QLatin1String("TECBAN");
        if (tecBan)
            Ativa_Gerenciador_TecBan(ctx);
        else
            Ativa_Gerenciador(ctx);
    }
    return ativo(g) && solicita(ctx, QStringLiteral("CRT"), {linha("777-000", kTextoCRT)}, true, false, true);
}

void Solicita_CHQ(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    Ativa_Gerenciador_TecBan(ctx);
    if (ativo(*ctx.g))
        (void)solicita(ctx, QStringLiteral("CHQ"), {}, true, false, false);
}

bool Solicita_CNC(Contexto& ctx, const DadosCNC& d) {
    interno::RotinaTef rotina(ctx);
    if (!interno::pastaRequisicaoPronta(ctx))
        return false;
    const auto id = tomaIdentificacao(ctx);
    if (!id)
        return false;
    const QStringList linhas{linha("000-000", QStringLiteral("CNC")), linha("001-000", *id),
                             linha("003-000", d.valor),              linha("010-000", d.rede),
                             linha("012-000", d.documento),          linha("022-000", d.data),
                             linha("023-000", d.hora),               kLinhaFinal};
    if (!interno::entrega(ctx, compoe(linhas), false))
        return false;
    ctx.g->TransacaoTEFEmCurso = 1;
    return true;
}

void Confirma_Transacao(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    if (!interno::pastaRequisicaoPronta(ctx))
        return;
    // Confirmed, the transaction is over: nothing of it is pending any more.
    if (const auto r = copiaResposta(ctx, "CNF"); r && interno::entrega(ctx, *r, false))
        ctx.g->TransacaoTEFEmCurso = 0;
}

void Nao_Confirma_Transacao(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    if (g.GerenciadorTEFAtivo.trimmed() == QLatin1String("0")) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("TEF: desfazimento adiado, gerenciador inativo (") +
                                             g.PastaRespTef + QLatin1Char(')'));
        return;
    }
    if (!interno::pastaRequisicaoPronta(ctx))
        return;
    const auto r = copiaResposta(ctx, "NCN");
    if (!r || !interno::entrega(ctx, *r, false))
        return;
    g.TransacaoTEFEmCurso = 0; // undone with the manager
    g.CodigoFinalizadora = QStringLiteral("05");
    interno::Tmp_Checa_Retorno(ctx, true);
}

// ---- internals shared by the activation and the recovery ----

namespace interno {

void avisa(Contexto& ctx, const QString& texto) {
    ctx.g->EntradaBloqueada = false;
    ctx.msg->erro(texto, QStringLiteral("Atenção"));
}

bool pastaRequisicaoPronta(Contexto& ctx) {
    const QString pasta = ArquivosTef::pasta(ctx, ctx.g->PastaReqTef);
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir())
        return true;
    avisa(ctx, QStringLiteral("Pasta de requisição do Gerenciador TEF não encontrada: ") +
                   (ctx.g->PastaReqTef.isEmpty() ? QStringLiteral("(nenhuma)") : ctx.g->PastaReqTef));
    return false;
}

bool entrega(Contexto& ctx, const QByteArray& conteudo, bool apagaCopia) {
    if (!pastaRequisicaoPronta(ctx))
        return false;
    const QString copia = ctx.amb->caminhoWindows(ArquivosTef::ArquivoResposta);
    const QString destino = ArquivosTef::arquivo(ctx, ctx.g->PastaReqTef, ArquivosTef::ArquivoResposta);
    if (!ArquivosTef::grava(copia, conteudo) || !ArquivosTef::grava(destino, conteudo)) {
        avisa(ctx, QStringLiteral("Não foi possível gravar a requisição TEF em ") + ctx.g->PastaReqTef);
        return false;
    }
    if (apagaCopia)
        QFile::remove(copia);
    return true;
}

QString parametro(Contexto& ctx, const QString& nome, const QString& padrao) {
    Cursor c(QStringLiteral("Tef.Parametros"));
    c.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    if (!c.abrir(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = :d"), {{QStringLiteral(":d"), nome}}) ||
        c.vazio() || c.texto(QStringLiteral("VALOR")).trimmed().isEmpty())
        return padrao;
    return c.texto(QStringLiteral("VALOR")).trimmed();
}

std::chrono::milliseconds limite(Contexto& ctx, const QString& nome, std::chrono::milliseconds padrao) {
    bool ok = false;
    const qlonglong ms = parametro(ctx, nome, QString::number(padrao.count())).toLongLong(&ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : padrao;
}

} // namespace interno

} // namespace lumivo::Tef
