#pragma once
// Fresh databases for each test: a temporary data folder with a new if.db made from db/local/,
// and a new PostgreSQL database made from db/server/ on the server the test script starts
// (LUMIVO_PG_HOST, LUMIVO_PG_PORT, LUMIVO_PG_USER). Without that server, server tests are skipped
// and say so.

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/CofreSegredos.h"
#include "base/Relogio.h"
#include "base/Variaveis_Globais.h"
#include "support/MensagensRoteiro.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lumivo::teste {

QString scriptLocal();
QString scriptServidor();

// A temporary data folder holding a fresh if.db.
class PastaDados {
public:
    explicit PastaDados(bool criarBanco = true);
    ~PastaDados();
    QString caminho() const { return m_dir.path(); }
    QString arquivo(const QString& nome) const { return m_dir.filePath(nome); }
    FonteDados local(TipoConexao tipo = TipoConexao::Local) const { return FonteDados::local(caminho(), tipo); }
    QSqlDatabase banco() const;

private:
    QTemporaryDir m_dir;
};

// The test server's address, or nullopt when the test script did not provide one.
std::optional<ServidorConfig> servidorDeTeste();
#define LUMIVO_EXIGE_SERVIDOR()                                                                            \
    do {                                                                                                   \
        if (!::lumivo::teste::servidorDeTeste())                                                           \
            GTEST_SKIP() << "Servidor PostgreSQL de teste não configurado (LUMIVO_PG_PORT): teste de "     \
                            "servidor ignorado. Rode scripts/test.sh para ter o servidor.";                \
    } while (0)

// The second test server, which outage tests stop and start (LUMIVO_PG2_PORT; the commands in
// LUMIVO_PG2_PARAR and LUMIVO_PG2_INICIAR), or nullopt. Tests that use it hold the CTest
// resource lock "servidor_queda".
std::optional<ServidorConfig> servidorQuedaDeTeste();
// Runs LUMIVO_PG2_PARAR ("pg_ctl stop -m immediate") or LUMIVO_PG2_INICIAR; true when it worked.
bool paraServidorQueda();
bool iniciaServidorQueda();

// A throw-away database on the test server (or on `base`), made from db/server/ (or empty),
// dropped at the end.
class BancoServidor {
public:
    explicit BancoServidor(bool aplicarEsquema = true, std::optional<ServidorConfig> base = std::nullopt);
    ~BancoServidor();
    bool ok() const { return m_ok; }
    const ServidorConfig& config() const { return m_config; }
    FonteDados fonte() const { return FonteDados::doServidor(m_config); }
    QSqlDatabase banco() const;
    QString erro() const { return m_erro; }

private:
    std::optional<ServidorConfig> m_base;
    ServidorConfig m_config;
    bool m_ok = false;
    QString m_erro;
};

// An outage test's database on the second test server, which `para` stops and `volta` starts
// again. A test's TearDown calls `volta` when `parado` is still set, so the next test finds the
// server up.
struct ServidorQuedaTeste {
    // The test's database on the second server; the test is skipped where there is none.
    void abre() {
        const auto base = servidorQuedaDeTeste();
        if (!base)
            GTEST_SKIP() << "Segundo servidor de teste não configurado (LUMIVO_PG2_PORT): rode scripts/test.sh.";
        servidor.emplace(true, base);
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
    }
    void para() {
        ASSERT_TRUE(paraServidorQueda());
        parado = true;
    }
    void volta() {
        ASSERT_TRUE(iniciaServidorQueda());
        parado = false;
        // Connections made before the stop are dead: the test's own readings open new ones.
        Banco::fechar(servidor->fonte());
    }

    std::optional<BancoServidor> servidor;
    bool parado = false;
};

// A whole context over a temporary data folder, with scripted boxes and a fixed clock.
struct AmbienteTeste {
    explicit AmbienteTeste(bool criarBanco = true);
    PastaDados pasta;
    EstadoGlobal g;
    Ambiente amb;
    MensagensRoteiro msg;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    std::unique_ptr<CofreSegredos> cofre;
    LinhaStatusMemoria status;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    CursoresEntrada entrada;
    CursoresProdutos produtos;
    Contexto ctx;
};

} // namespace lumivo::teste
