#pragma once
// A terminal with the TEF exchange: a fresh data folder, the managers' folders under its Windows
// root (spelled as the managers spell them), and the manager simulator in a process of its own.

#include "base/Contexto.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"
#include "tef/Tef.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace lumivo::teste {

inline QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void gravaArquivo(const QString& caminho, const QByteArray& conteudo) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(conteudo);
}

// A field of an exchange file by its number and occurrence ("012-000"); null when absent.
inline QByteArray campoTef(const QByteArray& arquivo, const char* numero) {
    for (QByteArray l : arquivo.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.startsWith(numero))
            return l.mid(10);
    }
    return {};
}

// The activation limit of a test whose manager answers: only a manager that never answers
// reaches it, so a loaded machine cannot turn a slow answer into a silent manager. A test of a
// silent manager sets a short limit of its own.
inline const QString kLimiteQueSoUmaFalhaAlcanca = QStringLiteral("60000");

// Waits for a condition the simulator brings about, at most `ms`.
template <typename F>
bool espera(F&& condicao, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The manager simulator in processes of its own, over the managers' folders under a Windows root.
class SimuladorTefProcessos {
public:
    SimuladorTefProcessos() { EXPECT_TRUE(logs.isValid()); }
    ~SimuladorTefProcessos() { para(); }
    SimuladorTefProcessos(const SimuladorTefProcessos&) = delete;
    SimuladorTefProcessos& operator=(const SimuladorTefProcessos&) = delete;

    static QString programaSimulador() { return ::lumivo::teste::pastaPares() + QStringLiteral("/simulador_tef"); }
    QString arquivoCenario() const { return QDir(logs.path()).filePath(QStringLiteral("cenario.txt")); }
    QStringList argumentos(const QString& gerentes, int duracao = 20000) const {
        return {QStringLiteral("--raiz"), m_raiz, QStringLiteral("--cenario"), arquivoCenario(),
                QStringLiteral("--log"), logs.path(), QStringLiteral("--gerentes"), gerentes,
                QStringLiteral("--duracao"), QString::number(duracao)};
    }
    void cenario(const QByteArray& tabela) { gravaArquivo(arquivoCenario(), tabela); }
    // The command line of a manager program that is this simulator.
    QString comandoSimulador(const QString& gerentes) const {
        QStringList partes{programaSimulador()};
        partes << argumentos(gerentes, 15000);
        for (QString& p : partes)
            p = QLatin1Char('"') + p + QLatin1Char('"');
        return partes.join(QLatin1Char(' '));
    }
    void inicia(const QString& gerentes, int duracao = 20000) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(programaSimulador(), argumentos(gerentes, duracao));
        ASSERT_TRUE(p->waitForStarted()) << programaSimulador().toStdString();
        for (const QString& g : gerentes.split(QLatin1Char(',')))
            ASSERT_TRUE(espera([&] { return iniciado(g); })) << g.toStdString();
        processos.push_back(std::move(p));
    }
    bool iniciado(const QString& gerente) const {
        return QFile::exists(QDir(logs.path()).filePath(gerente + QStringLiteral(".iniciado")));
    }
    void para() {
        gravaArquivo(QDir(logs.path()).filePath(QStringLiteral("parar")), "1");
        for (auto& p : processos) {
            if (!p->waitForFinished(5000))
                p->kill();
        }
        processos.clear();
        // Programs the checkout started see the same stop file; give them time to end.
        QThread::msleep(50);
    }
    // How many times a manager was started (the test's own start included).
    int inicios(const QString& gerente) const {
        return lerArquivo(QDir(logs.path()).filePath(gerente + QStringLiteral(".iniciado"))).count('\n');
    }
    // Requests the simulator took from a manager, by file name (<manager>-<NNN>-<command>.001).
    QStringList requisicoes(const QString& gerente) const {
        return QDir(logs.path()).entryList({gerente + QStringLiteral("-*.001")}, QDir::Files, QDir::Name);
    }
    // The commands a manager took, in order.
    QStringList comandos(const QString& gerente) const {
        QStringList r;
        for (const QString& n : requisicoes(gerente))
            r << n.section(u'-', 2, 2).section(u'.', 0, 0);
        return r;
    }
    // A request as the simulator kept it; a file just listed may not be written yet.
    QByteArray requisicao(const QString& nome) const {
        const QString c = QDir(logs.path()).filePath(nome);
        (void)espera([&] { return !lerArquivo(c).isEmpty(); });
        return lerArquivo(c);
    }
    // Waits until the manager took `n` requests.
    bool esperaRequisicoes(const QString& gerente, int n) const {
        return espera([&] { return requisicoes(gerente).size() >= n; });
    }

    // The Windows root the managers' folders lie under.
    void usaRaiz(const QString& r) { m_raiz = r; }

    QTemporaryDir logs;
    std::vector<std::unique_ptr<QProcess>> processos;

private:
    QString m_raiz;
};

class TerminalTef : public SimuladorTefProcessos {
public:
    // The managers' folders as the simulator makes them.
    static constexpr const char* kReqPadrao = "tef_dial/req";
    static constexpr const char* kRespPadrao = "tef_dial/Resp";
    static constexpr const char* kReqTecBan = "TEF_DISC/REQ";
    static constexpr const char* kRespTecBan = "TEF_DISC/RESP";
    static constexpr const char* kReqHiper = "hipertef/Req";
    static constexpr const char* kRespHiper = "hipertef/RESP";

    TerminalTef() {
        usaRaiz(a.amb.raizWindows);
        for (Cursor* c : {&a.form2.BD_Geral, &a.form2.Ado_Parametros, &a.form2.BD})
            c->apontar(a.pasta.local());
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        a.g.TecnologiaECF = QStringLiteral("NFC-e");
        a.ctx.temporizadoresTef = &temporizadores;
        temporizadores.Tmp_Tef = [this](bool b) { eventos << QStringLiteral("Tmp_Tef=%1").arg(b); };
        temporizadores.Tmp_Checa_Retorno = [this](bool b) { eventos << QStringLiteral("Tmp_Checa_Retorno=%1").arg(b); };
        sql(QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('FA0001', 4321)"));
        parametro(Tef::ParametroLimiteAtivacao, kLimiteQueSoUmaFalhaAlcanca);
        for (const char* p : {kReqPadrao, kRespPadrao, kReqTecBan, kRespTecBan, kReqHiper, kRespHiper})
            QDir().mkpath(raiz(p));
    }

    ~TerminalTef() { para(); }

    void sql(const QString& s) {
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(s)) << s.toStdString();
    }
    void parametro(const QString& nome, const QString& valor) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("DELETE FROM PARAMETROS WHERE DESCRICAO = :d"));
        q.bindValue(QStringLiteral(":d"), nome);
        EXPECT_TRUE(q.exec());
        q.prepare(QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES (:d, :v)"));
        q.bindValue(QStringLiteral(":d"), nome);
        q.bindValue(QStringLiteral(":v"), valor);
        EXPECT_TRUE(q.exec());
    }
    QString valorParametro(const QString& nome) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = :d"));
        q.bindValue(QStringLiteral(":d"), nome);
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QStringLiteral("(sem linha)");
    }

    QString raiz(const char* relativo) const { return QDir(a.amb.raizWindows).filePath(QLatin1String(relativo)); }

    // Every manager enabled, with the folder values of the start-up.
    void habilitaTodos() {
        EstadoGlobal& g = a.g;
        g.UsaTefPadrao = QStringLiteral("1");
        g.UsaTefTecBan = 1;
        g.UsaTefHiper = QStringLiteral("1");
        g.PastaReqTefPadrao = QStringLiteral("C:\\TEF_DIAL\\REQ\\");
        g.PastaRespTefPadrao = QStringLiteral("C:\\TEF_DIAL\\RESP\\");
        g.PastaReqTefTecBan = QStringLiteral("C:\\TEF_DISC\\Req\\");
        g.PastaRespTefTecBan = QStringLiteral("C:\\TEF_DISC\\Resp\\");
        // Already mapped, as the console's refresh leaves them.
        g.PastaReqTefHiper = a.amb.caminhoWindows(QStringLiteral("C:\\HiperTEF\\req")) + QLatin1Char('/');
        g.PastaRespTefHiper = a.amb.caminhoWindows(QStringLiteral("C:\\HiperTEF\\resp")) + QLatin1Char('/');
    }
    // The folders of a manager by its simulator name ("padrao", "tecban", "hiper").
    void usa(const QString& gerente) {
        if (gerente == QLatin1String("padrao"))
            usaPadrao();
        else if (gerente == QLatin1String("tecban"))
            usaTecBan();
        else
            usaHiper();
    }
    void usaPadrao() {
        a.g.PastaReqTef = a.g.PastaReqTefPadrao;
        a.g.PastaRespTef = a.g.PastaRespTefPadrao;
    }
    void usaTecBan() {
        a.g.PastaReqTef = a.g.PastaReqTefTecBan;
        a.g.PastaRespTef = a.g.PastaRespTefTecBan;
    }
    void usaHiper() {
        a.g.PastaReqTef = a.g.PastaReqTefHiper;
        a.g.PastaRespTef = a.g.PastaRespTefHiper;
    }

    // A card sale of 10,50 on the dial-up manager with the counter at 41; the manager's answer
    // as it lies in its folder once complete (empty when none came).
    QByteArray vendaCartaoDiscado() {
        usaPadrao();
        a.g.ModoTEF = QStringLiteral("PADRAO");
        a.g.ValorTEFCentavos = QStringLiteral("1050");
        parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        Tef::Solicita_CRT(a.ctx);
        const QString resposta = raiz(kRespPadrao) + QStringLiteral("/INTPOS.001");
        if (!espera([&] { return QFile::exists(resposta); }))
            return {};
        return lerArquivo(resposta);
    }

    // The payment dialog's card payment of 24,50 and the dial-up manager's request with the
    // counter at 41, until its answer lies in the folder.
    void pagaCartaoDiscado() {
        a.g.ValorFinalizadora = QStringLiteral("24,50");
        EXPECT_EQ(
            Comandos_Impressora::Finalizadora(a.ctx, QStringLiteral("24,50"), QStringLiteral("05"), true)
                .toString(),
            "OK");
        ASSERT_EQ(a.g.PagamentoTEF, 1);
        usaPadrao();
        a.g.ModoTEF = QStringLiteral("PADRAO");
        a.g.ValorTEFCentavos = QStringLiteral("2450");
        parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        Tef::Solicita_CRT(a.ctx);
        ASSERT_TRUE(espera([&] { return QFile::exists(raiz(kRespPadrao) + QStringLiteral("/INTPOS.001")); }));
    }

    QStringList textos() const { return a.msg.textos(); }

    AmbienteTeste a;
    TemporizadoresTef temporizadores;
    QStringList eventos;
};

} // namespace lumivo::teste
