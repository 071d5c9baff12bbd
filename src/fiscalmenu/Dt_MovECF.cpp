/*
 * Turns two typed dates and a till number into one run of the Movimento por ECF file.
 * Command1_Click sets GerandoMovimentoECF around valida_dados, which does the work in a fixed
 * order: check the input, find the till's printer, choose the source of the records, write the
 * file and report. Window hooks are called when they are set, so the logic also runs without a
 * window. Refused input and a failed run are kept apart: just the first answers false and clears
 * the dates.
 */
#include "fiscalmenu/Dt_MovECF.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

struct LinhaEcf {
    QString serie;
    QString codigo;
};

// The till number as a number: "1", "01" and "0001" are the same till.
bool mesmoCaixa(const QString& gravado, const QString& pedido) {
    bool ok1 = false, ok2 = false;
    const qlonglong a = gravado.trimmed().toLongLong(&ok1);
    const qlonglong b = pedido.trimmed().toLongLong(&ok2);
    // toLongLong gives 0 for text that is no number, so without the flags "A1" would equal "0". If
    // either side fails to parse, the trimmed texts are compared instead.
    return ok1 && ok2 ? a == b : gravado.trimmed() == pedido.trimmed();
}

// The Tb_ECF rows of a till number in one database; nothing when it cannot be read. The table
// holds a row per printer, so the till is matched here, as a number, whatever width it was kept in.
std::optional<std::vector<LinhaEcf>> ecfsDoCaixa(const FonteDados& f, const QString& cx) {
    // An empty optional means that the table could not be read; an empty list means that it was
    // read and has no row for this till.
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(f, &e);
    if (!db.isOpen() && !db.open())
        return std::nullopt;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Serie_IF, CodNacECF, CX FROM Tb_ECF ORDER BY ID_ECF")))
        return std::nullopt;
    std::vector<LinhaEcf> l;
    while (q.next())
        if (mesmoCaixa(q.value(2).toString(), cx))
            l.push_back({q.value(0).toString().trimmed(), q.value(1).toString()});
    return l;
}

} // namespace

Dt_MovECF::Dt_MovECF(Contexto& ctx) : m_ctx(ctx) {}

bool Dt_MovECF::SoNumeros(QChar c) { return (c >= u'0' && c <= u'9') || c == QChar(8); }

void Dt_MovECF::Text1_LostFocus() {
    const QString t = Text1.trimmed();
    if (t.isEmpty())
        return;
    // "7" becomes "0007"; a text longer than four characters is left whole, since rightJustified
    // does not cut by default.
    Text1 = t.rightJustified(4, u'0');
    mudou();
}

void Dt_MovECF::AguardeOn() {
    aguardando = true;
    mudou();
    Funcoes_Genericas::DeixaEventos();
}

void Dt_MovECF::AguardeOff() {
    aguardando = false;
    mudou();
    Funcoes_Genericas::DeixaEventos();
}

void Dt_MovECF::Command1_Click() {
    m_ctx.g->GerandoMovimentoECF = 1;
    // False stands for refused input alone. After a run that failed or was interrupted the dates
    // stay, so the user can try again without retyping them.
    if (!valida_dados()) {
        Text2.clear();
        Text3.clear();
        mudou();
        if (focaDataInicial)
            focaDataInicial();
    }
    // The run is over: nothing of it waits for the printer's serial or a reconnect.
    m_ctx.g->GerandoMovimentoECF = 0;
}

bool Dt_MovECF::Command6_Click() {
    const Caixa c{m_ctx.g->TituloSistema, QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1};
    if (m_ctx.msg->mostrar(c) == Resposta::Sim) {
        // Set before the hook runs, so that the window already finds the dialog marked as closed.
        fechado = true;
        if (fechar)
            fechar();
        return true;
    }
    if (focaDataInicial)
        focaDataInicial();
    return false;
}

bool Dt_MovECF::valida_dados() {
    EstadoGlobal& g = *m_ctx.g;
    const QString titulo = g.TituloSistema;
    const auto recusa = [&](const QString& texto) {
        m_ctx.msg->erro(texto, titulo);
        return false;
    };
    // Also guards the slicing below, which needs eight characters: "31012024" gives 31, 1 and
    // 2024.
    if (Text2.size() < 8 || Text3.size() < 8)
        return recusa(QStringLiteral("Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa"));
    const auto partes = [](const QString& t) {
        return std::array<int, 3>{t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 4).toInt()};
    };
    const auto a = partes(Text2);
    const auto b = partes(Text3);
    // Months above 12 stop here. Month 0, which a non-numeric part also yields through toInt, is
    // caught by isValid below.
    if (a[1] > 12 || b[1] > 12)
        return recusa(QStringLiteral("Favor Informar Datas Validas!"));
    // A day that does not exist (31 February) is a refused input like any other.
    const QDate inicio(a[2], a[1], a[0]);
    const QDate fim(b[2], b[1], b[0]);
    if (!inicio.isValid() || !fim.isValid())
        return recusa(QStringLiteral("Favor Informar Datas Validas!"));
    // Equal dates pass and give a period of one day.
    if (inicio > fim)
        return recusa(QStringLiteral("Data Inicial maior que Data Final!"));
    if (Text1.trimmed().isEmpty())
        return recusa(QStringLiteral("Número do ECF não Informado"));
    // The same fill as in Text1_LostFocus, so the run does not depend on that handler having been
    // called.
    Text1 = Text1.trimmed().rightJustified(4, u'0');
    mudou();

    AguardeOn();
    // Ends the wait state on each return below. The fechar hook runs while this guard is still
    // alive, so it must not destroy the object: the destructor and Command1_Click still use it
    // afterwards.
    struct Fim {
        Dt_MovECF& d;
        ~Fim() { d.AguardeOff(); }
    } fimAguarde{*this};

    PAF::ExecucaoMovimento exec;
    exec.DataInicialMovimento = inicio;
    exec.DataFinalMovimento = fim;
    exec.dataNome = m_ctx.relogio->hoje();
    // The local file holds this terminal's printer; the others are in the data-folder file.
    const auto locais = ecfsDoCaixa(Funcoes_Genericas::FonteLocal(m_ctx), Text1);
    // Exactly one local match is taken, with the national code from the shared state. No match,
    // several matches or an unreadable table all lead to the data-folder file.
    if (locais && locais->size() == 1) {
        exec.NumeroSerieECF = locais->front().serie;
        exec.CodigoNacionalECF = g.CodigoNacionalECF;
    } else {
        std::optional<std::vector<LinhaEcf>> pasta;
        // Outside network mode, or when the server does not answer, pasta stays empty and the till
        // is refused below.
        if (g.ModoRede) {
            Mod_ICMP::VerificaServidor(m_ctx);
            if (g.StatusServidor == 0)
                pasta = ecfsDoCaixa(Funcoes_Genericas::FontePastaDados(m_ctx), Text1);
        }
        if (!pasta || pasta->empty()) {
            m_ctx.msg->erro(QStringLiteral("ECF não Autorizado no Sistema !"), titulo);
            // True although nothing was written: the input was well formed, so the dates are kept.
            return true;
        }
        // If several printers share the till, the one with the lowest ID_ECF is used, as the rows
        // come in that order.
        exec.NumeroSerieECF = pasta->front().serie;
        exec.CodigoNacionalECF = pasta->front().codigo.trimmed().left(6);
    }

    const auto avisar = [&](const QString& texto) {
        Funcoes_Genericas::MostraMensagem(m_ctx, texto);
        (void)Funcoes_Genericas::GravaLog(m_ctx, texto);
    };
    const auto origem = ArquivoFiscal::origemPeriodo(m_ctx);
    if (!origem.origem) {
        avisar(origem.erro);
        return true;
    }
    // The run goes on with local records, and the notice tells the user that the server's are not
    // in the file.
    if (origem.servidorNaoLido)
        avisar(QStringLiteral("Servidor não lido: Movimento por ECF gerado com os registros locais"));
    const PAF::ResultadoMovimento r = PAF::gravaMovimentoECF(m_ctx, exec, *origem.origem);
    // Kept whatever the outcome, but not reached when the till or the record source was refused
    // above.
    ultimaExecucao = exec;
    switch (r.fim) {
    // A generated file is the one outcome that closes the dialog; after an interruption or a
    // failure it stays open.
    case PAF::FimMovimento::Gerado:
        Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
        m_ctx.msg->mostrar({titulo, QStringLiteral("Registro Gerado com Sucesso!   ") + QDir::toNativeSeparators(r.caminho),
                            Icone::Nenhum, Botoes::Ok, 1});
        Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
        fechado = true;
        if (fechar)
            fechar();
        break;
    case PAF::FimMovimento::Interrompido:
        Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
        break;
    case PAF::FimMovimento::Falhou:
        avisar(r.erro);
        break;
    }
    return true;
}

} // namespace lumivo
