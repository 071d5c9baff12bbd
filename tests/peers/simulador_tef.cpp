// TEF manager simulator: plays the dial-up, TecBan and Hipercard managers over their folders
// under a Windows root, as a process of its own (the checkout's waits let no event run, so the
// managers must answer from outside).
//
//   simulador_tef --raiz DIR --cenario FILE --log DIR [--gerentes padrao,tecban,hiper]
//                 [--duracao MS]
//
// The scenario table has one row per line, "manager key value" ('#' starts a comment):
//   padrao ativo sim             ATIVO.001 lies in the response folder while the manager runs
//   padrao ATV sts               acknowledge (intpos.sts); also "silencio" or "atraso:MS"
//   padrao CRT aprovada:3        answer: aprovada:N (N receipt lines, 0 = "028-000 = 0"),
//                                recusada, P1, id_errada, sem_id, silencio, atrasada:MS,
//                                arquivo:PATH (that file as the answer, byte for byte)
// A command without a row is acknowledged and gets no answer. Every request taken is kept as
// LOG/<manager>-<NNN>-<command>.001 byte for byte, and a malformed one is listed in
// LOG/<manager>-invalidas.log and not answered. Each start appends a line to
// LOG/<manager>.iniciado. The simulator stops when LOG/parar appears, when LOG goes away, or
// after --duracao.
//
// Its folders keep spellings of their own (tef_dial/req, TEF_DISC/REQ, hipertef/Req...), and it
// answers as INTPOS.001 and INTPOS.STS, so the checkout must find them in any case.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

struct Agendado {
    qint64 quando = 0;
    QString arquivo;
    QByteArray conteudo;
};

struct Gerente {
    QString nome;
    QString req, resp;
    QByteArray rede;
    QMap<QString, QString> acoes;
    bool ativo = false;
    int contador = 0;
    std::vector<Agendado> agenda;
};

QString g_log;

void grava(const QString& caminho, const QByteArray& conteudo) {
    const QString tmp = QFileInfo(caminho).dir().filePath(QStringLiteral(".simulador.tmp"));
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(conteudo);
    f.close();
    std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(caminho).constData());
}

void acrescenta(const QString& caminho, const QByteArray& linha) {
    QFile f(caminho);
    if (f.open(QIODevice::Append))
        f.write(linha + '\n');
}

// The entry of a folder named `nome` in any case, or empty.
QString procura(const QString& pasta, const QString& nome) {
    for (const QString& e : QDir(pasta).entryList(QDir::Files | QDir::Hidden)) {
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return QDir(pasta).filePath(e);
    }
    return {};
}

void removeResposta(const Gerente& g) {
    const QString r = procura(g.resp, QStringLiteral("intpos.001"));
    if (!r.isEmpty())
        QFile::remove(r);
}

// A request: "000-000 = CMD" first, "999-999 = 0" last, every line "NNN-NNN = value", CR LF
// between lines.
bool valida(const QByteArray& req, QByteArray& comando) {
    static const QRegularExpression linha(QStringLiteral("^\\d{3}-\\d{3} = .*$"));
    QList<QByteArray> l = req.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    if (l.isEmpty())
        return false;
    for (int i = 0; i < l.size(); ++i) {
        QByteArray& x = l[i];
        const bool ultima = i == l.size() - 1;
        if (x.endsWith('\r'))
            x.chop(1);
        else if (!ultima || req.endsWith('\n'))
            return false; // a bare LF
        if (!linha.match(QString::fromLatin1(x)).hasMatch())
            return false;
    }
    if (!l.first().startsWith("000-000 = ") || l.last() != "999-999 = 0")
        return false;
    comando = l.first().mid(10);
    return true;
}

QByteArray campo(const QByteArray& req, const char* numero) {
    for (QByteArray x : req.split('\n')) {
        if (x.endsWith('\r'))
            x.chop(1);
        if (x.startsWith(numero))
            return x.mid(10);
    }
    return {};
}

QByteArray resposta(const Gerente& g, const QByteArray& req, const QByteArray& comando, const QString& acao) {
    QByteArray id = campo(req, "001-000");
    QList<QByteArray> l;
    l << "000-000 = " + comando;
    if (acao == QLatin1String("id_errada"))
        l << "001-000 = " + QByteArray::number(id.toLongLong() + 1).rightJustified(10, '0');
    else if (acao != QLatin1String("sem_id"))
        l << "001-000 = " + id;
    if (!campo(req, "002-000").isNull())
        l << "002-000 = " + campo(req, "002-000");
    if (!campo(req, "003-000").isNull())
        l << "003-000 = " + campo(req, "003-000");
    const bool recusada = acao == QLatin1String("recusada");
    l << QByteArray("009-000 = ") + (recusada ? "5" : acao == QLatin1String("P1") ? "P1" : "0");
    l << "010-000 = " + g.rede;
    if (!recusada)
        l << "012-000 = " + QByteArray::number(100000 + g.contador);
    const QDateTime agora = QDateTime::currentDateTime();
    l << "022-000 = " + agora.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    l << "023-000 = " + agora.toString(QStringLiteral("hhmmss")).toLatin1();
    if (!recusada)
        l << "027-000 = FIN" + QByteArray::number(g.contador);
    int linhas = 2;
    if (acao.startsWith(QLatin1String("aprovada:")))
        linhas = acao.mid(9).toInt();
    if (recusada)
        linhas = 0;
    l << "028-000 = " + QByteArray::number(linhas);
    for (int i = 1; i <= linhas; ++i)
        l << "029-" + QByteArray::number(i).rightJustified(3, '0') + " = \"COMPROVANTE LINHA " + QByteArray::number(i) +
                 "\"";
    l << QByteArray("030-000 = ") + (recusada ? "TRANSACAO NEGADA" : "TRANSACAO APROVADA");
    l << "999-999 = 0";
    return l.join("\r\n") + "\r\n";
}

void atende(Gerente& g, const QByteArray& req, qint64 agora) {
    ++g.contador;
    QByteArray comando;
    const bool ok = valida(req, comando);
    const QString nome = QStringLiteral("%1-%2-%3.001")
                             .arg(g.nome)
                             .arg(g.contador, 3, 10, QLatin1Char('0'))
                             .arg(ok ? QString::fromLatin1(comando) : QStringLiteral("INVALIDA"));
    QFile log(QDir(g_log).filePath(nome));
    if (log.open(QIODevice::WriteOnly))
        log.write(req);
    log.close();
    if (!ok) {
        acrescenta(QDir(g_log).filePath(g.nome + QStringLiteral("-invalidas.log")), nome.toLatin1());
        return;
    }
    const QString cmd = QString::fromLatin1(comando);
    const QString acao = g.acoes.value(cmd, QStringLiteral("sts"));
    if (acao == QLatin1String("silencio"))
        return;
    // A transaction's end, or a new one, retires the manager's last answer.
    if (cmd != QLatin1String("ATV"))
        removeResposta(g);
    const QByteArray sts = "000-000 = " + comando + "\r\n001-000 = " + campo(req, "001-000") + "\r\n999-999 = 0\r\n";
    const QString arqSts = QDir(g.resp).filePath(QStringLiteral("INTPOS.STS"));
    qint64 atrasoSts = 0;
    if (acao.startsWith(QLatin1String("atraso:")))
        atrasoSts = acao.mid(7).toLongLong();
    g.agenda.push_back({agora + atrasoSts, arqSts, sts});
    if (acao == QLatin1String("sts") || acao.startsWith(QLatin1String("atraso:")))
        return;
    const QString arqResp = QDir(g.resp).filePath(QStringLiteral("INTPOS.001"));
    if (acao.startsWith(QLatin1String("arquivo:"))) {
        QFile f(acao.mid(8));
        if (f.open(QIODevice::ReadOnly))
            g.agenda.push_back({agora, arqResp, f.readAll()});
        return;
    }
    qint64 atraso = 0;
    QString tipo = acao;
    if (acao.startsWith(QLatin1String("atrasada:"))) {
        atraso = acao.mid(9).toLongLong();
        tipo = QStringLiteral("aprovada:2");
    }
    g.agenda.push_back({agora + atraso, arqResp, resposta(g, req, comando, tipo)});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    auto arg = [&a](const char* nome, const QString& padrao = {}) {
        const int i = a.indexOf(QLatin1String(nome));
        return i >= 0 && i + 1 < a.size() ? a.at(i + 1) : padrao;
    };
    const QString raiz = arg("--raiz");
    const QString cenario = arg("--cenario");
    g_log = arg("--log");
    const QStringList escolhidos = arg("--gerentes", QStringLiteral("padrao,tecban,hiper")).split(QLatin1Char(','));
    const qint64 duracao = arg("--duracao", QStringLiteral("30000")).toLongLong();
    if (raiz.isEmpty() || g_log.isEmpty()) {
        std::fprintf(stderr, "uso: simulador_tef --raiz DIR --cenario ARQ --log DIR [--gerentes ...] [--duracao MS]\n");
        return 2;
    }
    QDir().mkpath(g_log);

    std::vector<Gerente> gerentes;
    auto novo = [&](const char* nome, const char* req, const char* resp, const char* rede) {
        if (!escolhidos.contains(QLatin1String(nome)))
            return;
        Gerente g;
        g.nome = QLatin1String(nome);
        g.req = QDir(raiz).filePath(QLatin1String(req));
        g.resp = QDir(raiz).filePath(QLatin1String(resp));
        g.rede = rede;
        gerentes.push_back(g);
    };
    novo("padrao", "tef_dial/req", "tef_dial/Resp", "REDECARD");
    novo("tecban", "TEF_DISC/REQ", "TEF_DISC/RESP", "TECBAN");
    novo("hiper", "hipertef/Req", "hipertef/RESP", "HIPERCARD");

    QFile tabela(cenario);
    if (!cenario.isEmpty() && tabela.open(QIODevice::ReadOnly)) {
        for (const QByteArray& bruta : tabela.readAll().split('\n')) {
            const QString l = QString::fromUtf8(bruta).section(QLatin1Char('#'), 0, 0).trimmed();
            const QStringList p = l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (p.size() < 3)
                continue;
            for (Gerente& g : gerentes) {
                if (g.nome != p[0])
                    continue;
                if (p[1] == QLatin1String("ativo"))
                    g.ativo = p[2] == QLatin1String("sim");
                else
                    g.acoes[p[1]] = p.mid(2).join(QLatin1Char(' '));
            }
        }
    }

    for (Gerente& g : gerentes) {
        QDir().mkpath(g.req);
        QDir().mkpath(g.resp);
        for (const QString& e : QDir(g_log).entryList({g.nome + QStringLiteral("-*.001")}, QDir::Files))
            g.contador = qMax(g.contador, e.section(QLatin1Char('-'), 1, 1).toInt());
        // A manager counts as started once it shows all it shows at the start: a test that
        // waits for the start must find ATIVO.001 already there.
        if (g.ativo)
            grava(QDir(g.resp).filePath(QStringLiteral("ATIVO.001")), "ATIVO\r\n");
        acrescenta(QDir(g_log).filePath(g.nome + QStringLiteral(".iniciado")),
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1());
    }

    QElapsedTimer relogio;
    relogio.start();
    const QString parar = QDir(g_log).filePath(QStringLiteral("parar"));
    // A test that ended takes its log folder with it: the managers it started end too.
    while (relogio.elapsed() < duracao && !QFile::exists(parar) && QFileInfo(g_log).isDir()) {
        const qint64 agora = relogio.elapsed();
        for (Gerente& g : gerentes) {
            for (auto it = g.agenda.begin(); it != g.agenda.end();) {
                if (it->quando <= agora) {
                    grava(it->arquivo, it->conteudo);
                    it = g.agenda.erase(it);
                } else {
                    ++it;
                }
            }
            const QString req = procura(g.req, QStringLiteral("intpos.001"));
            if (req.isEmpty())
                continue;
            QFile f(req);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray conteudo = f.readAll();
            f.close();
            QFile::remove(req);
            atende(g, conteudo, agora);
        }
        QThread::msleep(5);
    }
    for (Gerente& g : gerentes) {
        if (g.ativo)
            QFile::remove(QDir(g.resp).filePath(QStringLiteral("ATIVO.001")));
    }
    return 0;
}
