/*
 * Builds the databases a test runs on and removes them when the fixture object goes out of scope.
 * Server settings come from environment variables, and an empty port variable means there is no
 * server. A BancoServidor creates its database through a short administrative connection to
 * "postgres", then works through its own connection; its destructor closes that one before
 * dropping the database. AmbienteTeste ties a local folder and the in-memory state into one
 * context.
 */
#include "support/Fixtures.h"
#include "support/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace lumivo::teste {

QString scriptLocal() { return pastaBanco() + QStringLiteral("/local"); }
QString scriptServidor() { return pastaBanco() + QStringLiteral("/server"); }

PastaDados::PastaDados(bool criarBanco) {
    if (criarBanco) {
        ErroBanco e;
        // A failure here marks the test as failed but does not stop it, since a constructor cannot
        // return early for the test body.
        if (!Banco::criarArquivoLocal(caminho(), scriptLocal(), &e))
            ADD_FAILURE() << "if.db não criado: " << e.descricao.toStdString() << " em " << e.fonte.toStdString();
    }
}

PastaDados::~PastaDados() {
    // Both connection kinds are closed before m_dir, destroyed after this body, deletes the folder
    // holding their file.
    Banco::fechar(local());
    Banco::fechar(local(TipoConexao::LocalODBC));
}

QSqlDatabase PastaDados::banco() const { return Banco::conexao(local()); }

std::optional<ServidorConfig> servidorDeTeste() {
    const QString porta = qEnvironmentVariable("LUMIVO_PG_PORT");
    if (porta.isEmpty())
        return std::nullopt;
    ServidorConfig s;
    s.host = qEnvironmentVariable("LUMIVO_PG_HOST", QStringLiteral("127.0.0.1"));
    s.porta = porta.toInt();
    s.usuario = qEnvironmentVariable("LUMIVO_PG_USER", QStringLiteral("lumivo"));
    s.senha = qEnvironmentVariable("LUMIVO_PG_PASSWORD");
    s.banco = QStringLiteral("postgres");
    s.modoSsl = QStringLiteral("disable");
    return s;
}

std::optional<ServidorConfig> servidorQuedaDeTeste() {
    const QString porta = qEnvironmentVariable("LUMIVO_PG2_PORT");
    auto s = servidorDeTeste();
    if (porta.isEmpty() || !s)
        return std::nullopt;
    // Only the port differs: host, user and password are those of the first server, which must
    // therefore be configured too.
    s->porta = porta.toInt();
    return s;
}

namespace {
bool comando(const char* variavel) {
    const QString cmd = qEnvironmentVariable(variavel);
    if (cmd.isEmpty())
        return false;
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cmd});
    // Two minutes is the limit; a timeout, a crash or a non-zero exit code all count as failure.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

bool paraServidorQueda() { return comando("LUMIVO_PG2_PARAR"); }
bool iniciaServidorQueda() { return comando("LUMIVO_PG2_INICIAR"); }

namespace {
bool administrar(const ServidorConfig& base, const QString& sql, QString* erro) {
    const QString nome = QStringLiteral("admin-teste");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(base.host);
        db.setPort(base.porta);
        db.setUserName(base.usuario);
        db.setPassword(base.senha);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && erro)
                *erro = q.lastError().text();
            db.close();
        } else if (erro) {
            *erro = db.lastError().text();
        }
    }
    // The inner block has already destroyed the query and the handle, which Qt requires before a
    // connection name is removed.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}
} // namespace

BancoServidor::BancoServidor(bool aplicarEsquema, std::optional<ServidorConfig> outro)
    : m_base(outro ? outro : servidorDeTeste()) {
    const auto& base = m_base;
    if (!base) {
        m_erro = QStringLiteral("sem servidor de teste");
        return;
    }
    static std::atomic<int> contador{0};
    m_config = *base;
    // The process id separates test programs running in parallel and the counter separates
    // databases within one: process 4321 gets lumivo_t4321_1, then lumivo_t4321_2.
    m_config.banco = QStringLiteral("lumivo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador);
    if (!administrar(*base, QStringLiteral("CREATE DATABASE ") + m_config.banco, &m_erro))
        return;
    if (aplicarEsquema) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(fonte(), &e);
        if (!db.isOpen() || !Banco::executarScript(db, scriptServidor(), &e)) {
            // The database already exists at this point; m_ok stays false and the destructor still
            // drops it.
            m_erro = e.descricao + QStringLiteral(" em ") + e.fonte;
            return;
        }
    }
    m_ok = true;
}

BancoServidor::~BancoServidor() {
    const auto& base = m_base;
    if (!base || m_config.banco.isEmpty())
        return;
    Banco::fechar(fonte());
    // FORCE ends sessions still open on the database, which would otherwise block the drop.
    administrar(*base, QStringLiteral("DROP DATABASE IF EXISTS ") + m_config.banco + QStringLiteral(" WITH (FORCE)"),
                nullptr);
}

QSqlDatabase BancoServidor::banco() const { return Banco::conexao(fonte()); }

AmbienteTeste::AmbienteTeste(bool criarBanco)
    : pasta(criarBanco), amb(Ambiente::padrao(pasta.caminho())),
      cofre(std::make_unique<CofreSegredos>(pasta.caminho())) {
    // The context borrows addresses of sibling members, so it is usable only while this object
    // lives.
    ctx.g = &g;
    ctx.amb = &amb;
    ctx.msg = &msg;
    ctx.relogio = &relogio;
    ctx.cofre = cofre.get();
    ctx.status = &status;
    ctx.form2 = &form2;
    ctx.vendaItem = &vendaItem;
    ctx.entrada = &entrada;
    ctx.produtos = &produtos;
}

} // namespace lumivo::teste
