#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QFile>
#include <QFileInfo>

namespace lumivo::Tef {

namespace {

using Tef::interno::Gerente;

const QString kCRLFPendente = QStringLiteral("\r\n");

// What the cancellation notice tells: network and NSU keep the line end they were read with.
struct Cancelada {
    QString rede, nsu, valor;
};

// An amount in cents as "#,##0.00" in Brazilian notation, whatever the machine's locale: the
// digits the value starts with, as a whole number of cents.
QString reais(const QString& centavos) {
    qulonglong c = 0;
    for (const QChar ch : centavos.trimmed()) {
        if (!ch.isDigit() || c > 99999999999999999ULL)
            break;
        c = c * 10 + static_cast<qulonglong>(ch.digitValue());
    }
    QString inteiro = QString::number(c / 100);
    for (int i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return inteiro + QLatin1Char(',') + QStringLiteral("%1").arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Reads the fields of the notice from a manager's response; a field found replaces the text
// read before, a field absent leaves it.
bool leResposta(Contexto& ctx, const QString& pastaResp, Cancelada& c) {
    const QString arq = ArquivosTef::arquivo(ctx, pastaResp, ArquivosTef::ArquivoResposta);
    if (arq.isEmpty() || !QFileInfo(arq).isFile())
        return false;
    const auto linhas = ArquivosTef::linhas(arq);
    if (!linhas)
        return false;
    for (const QByteArray& l : *linhas) {
        const QByteArray campo = l.left(3);
        if (campo == "010")
            c.rede = ArquivosTef::valor(l) + kCRLFPendente;
        else if (campo == "012")
            c.nsu = ArquivosTef::valor(l) + kCRLFPendente;
        else if (campo == "003")
            c.valor = ArquivosTef::valor(l).isEmpty() ? QString() : reais(ArquivosTef::valor(l));
    }
    return true;
}

// The notice by what was read; nullopt where nothing is shown.
std::optional<QString> textoAviso(const Cancelada& c) {
    const bool rede = !c.rede.isEmpty(), nsu = !c.nsu.isEmpty(), valor = !c.valor.isEmpty();
    if (rede && nsu && valor)
        return QStringLiteral("Cancelada a Transação:") + kCRLFPendente + QStringLiteral("Rede: ") + c.rede +
               kCRLFPendente + QStringLiteral("NSU: ") + c.nsu + kCRLFPendente + QStringLiteral("Valor: ") +
               c.valor;
    if (!nsu && !valor)
        return QStringLiteral("Rede: ") + c.rede;
    if (nsu && !valor)
        return QStringLiteral("Rede: ") + c.rede + kCRLFPendente + QStringLiteral("NSU: ") + c.nsu;
    return std::nullopt;
}

// The answer in the folder in use was confirmed: the program's copy of the request it last wrote
// is the CNF of that answer's transaction. A stop between the confirmation and the manager's
// acknowledgement leaves both behind.
bool confirmada(Contexto& ctx) {
    const QString copia = ctx.amb->caminhoWindows(ArquivosTef::ArquivoResposta);
    const QString resposta = ArquivosTef::arquivo(ctx, ctx.g->PastaRespTef, ArquivosTef::ArquivoResposta);
    if (resposta.isEmpty() || !QFileInfo(copia).isFile() || !QFileInfo(resposta).isFile())
        return false;
    const auto linhas = ArquivosTef::linhas(copia);
    if (!linhas || linhas->isEmpty() || !linhas->first().startsWith("000-000") ||
        ArquivosTef::valor(linhas->first()) != QLatin1String("CNF"))
        return false;
    const QString id = interno::identificacao(copia);
    return !id.isEmpty() && id == interno::identificacao(resposta);
}

} // namespace

bool Reconfirma_Pendente(Contexto& ctx) {
    if (!confirmada(ctx))
        return false;
    // A confirmed sale is never undone: its confirmation goes again, and the check that follows
    // clears the answer once the manager acknowledged it.
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("TEF: confirmação reenviada da transação pendente (") +
                                         ctx.g->PastaRespTef + QLatin1Char(')'));
    Confirma_Transacao(ctx);
    interno::Tmp_Checa_Retorno(ctx, true);
    return true;
}

void Mostra_Cancelamento(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    // Every enabled manager's answer is read in turn, a later one's fields replacing the
    // earlier's; the undo then goes to the manager whose answer was read last. With none read the
    // folders stay on the manager the caller addressed.
    Cancelada c;
    std::optional<Gerente> fonte;
    for (Gerente gr : {Gerente::Padrao, Gerente::TecBan, Gerente::Hiper}) {
        if (interno::habilitado(ctx, gr) && leResposta(ctx, interno::pastasDe(ctx, gr).resp, c))
            fonte = gr;
    }
    if (fonte)
        interno::usaPastas(ctx, interno::pastasDe(ctx, *fonte));

    while (!interno::ativaGerenciador(ctx, false)) {
        g.EntradaBloqueada = false;
        const Resposta r = ctx.msg->mostrar(
            {QStringLiteral("OPERADOR: ATENÇÃO"),
             QStringLiteral("O Gerenciador TEF não respondeu e a transação pendente não foi cancelada.\r\n"
                            "Deseja tentar novamente?"),
             Icone::Critico, Botoes::SimNao, 2});
        if (r != Resposta::Sim) {
            // Left for the next printer initialisation: the answer stays where it is.
            g.GerenciadorTEFAtivo = QStringLiteral("0");
            g.PendenteTEF = 1;
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("TEF: transação pendente mantida para a próxima "
                                                            "inicialização (") +
                                                 g.PastaRespTef + QLatin1Char(')'));
            return;
        }
    }

    if (const auto texto = textoAviso(c)) {
        g.EntradaBloqueada = false;
        ctx.msg->aviso(*texto, QStringLiteral("Última transação TEF foi cancelada"));
    }
}

void Verifica_Pendente(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    const bool padrao = interno::habilitado(ctx, Gerente::Padrao);
    const bool hiper = interno::habilitado(ctx, Gerente::Hiper);
    if (!padrao && !hiper)
        return;
    if (padrao)
        interno::usaPastas(ctx, interno::pastasDe(ctx, Gerente::Padrao));

    // The log copy belongs to the run that read it.
    const QString copia = ctx.amb->caminhoWindows(QStringLiteral("TEF_Log\\intpos.001"));
    if (QFileInfo(copia).isFile())
        QFile::remove(copia);

    std::optional<Gerente> pendente;
    for (Gerente gr : {Gerente::Padrao, Gerente::Hiper}) {
        if (!pendente && interno::habilitado(ctx, gr) &&
            ArquivosTef::existe(ctx, interno::pastasDe(ctx, gr).resp, ArquivosTef::ArquivoResposta))
            pendente = gr;
    }
    if (!pendente)
        return;
    interno::usaPastas(ctx, interno::pastasDe(ctx, *pendente));
    if (Reconfirma_Pendente(ctx))
        return;
    g.EntradaBloqueada = false;
    ctx.msg->aviso(QStringLiteral("Exite uma transação TEF pendente e a mesma será cancelada !"),
                   QStringLiteral("Atenção"));
    g.CancelamentoTEFPendente = 1;
    g.GerenciadorTEFAtivo = QStringLiteral("1");
    g.PendenteTEF = 1;
    Mostra_Cancelamento(ctx);
    Nao_Confirma_Transacao(ctx);
    if (g.GerenciadorTEFAtivo == QLatin1String("1"))
        g.PendenteTEF = 0;
}

} // namespace lumivo::Tef
