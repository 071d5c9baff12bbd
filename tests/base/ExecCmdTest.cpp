// Run-and-wait with a time limit: a program that ends, one that cannot start, one that hangs.
#include "base/ExecCmd.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using namespace lumivo;
using namespace lumivo::teste;
using namespace std::chrono_literals;

namespace {

TEST(ExecutaEAguarda, ProgramaQueTerminaDaOCodigoDeSaida) {
    PastaDados p(false);
    const auto r = ExecCmd::ExecutaEAguarda(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"), QStringLiteral("echo feito > saida.txt; exit 3")},
                                            10s, p.caminho());
    EXPECT_EQ(r.situacao, ExecCmd::Situacao::Concluido);
    EXPECT_EQ(r.codigoSaida, 3);
    EXPECT_TRUE(r.mensagem().isEmpty());
    // It ran in the folder it was given.
    EXPECT_TRUE(QFile::exists(p.arquivo(QStringLiteral("saida.txt"))));
}

TEST(ExecutaEAguarda, LinhaDeComandoNaoPassaPorShell) {
    PastaDados p(false);
    const QString alvo = p.arquivo(QStringLiteral("nao-criar"));
    // Shell syntax stays plain words handed to the program.
    const auto r = ExecCmd::ExecutaEAguarda(QStringLiteral("/bin/echo \"a b\" ; touch ") + alvo, 10s);
    EXPECT_EQ(r.situacao, ExecCmd::Situacao::Concluido);
    EXPECT_EQ(r.codigoSaida, 0);
    EXPECT_FALSE(QFile::exists(alvo));
}

TEST(ExecutaEAguarda, ProgramaInexistenteVoltaNaHora) {
    PastaDados p(false);
    const auto r = ExecCmd::ExecutaEAguarda(p.arquivo(QStringLiteral("Atualizador.exe")), {}, 10s);
    EXPECT_EQ(r.situacao, ExecCmd::Situacao::NaoIniciado);
    EXPECT_TRUE(r.mensagem().isEmpty());
    EXPECT_EQ(ExecCmd::ExecutaEAguarda(QString(), 10s).situacao, ExecCmd::Situacao::NaoIniciado);
}

TEST(ExecutaEAguarda, ProgramaQueNaoTerminaEEncerradoNoLimite) {
    PastaDados p(false);
    const QString marca = p.arquivo(QStringLiteral("filho-vivo"));
    QElapsedTimer t;
    t.start();
    // The shell starts a child that would leave a mark later: ending the group ends it too.
    const auto r = ExecCmd::ExecutaEAguarda(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("(sleep 1; touch '%1') & sleep 30").arg(marca)},
        300ms);
    EXPECT_EQ(r.situacao, ExecCmd::Situacao::TempoEsgotado);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(r.mensagem(), QString::fromUtf8("O programa sh não terminou em 1 segundo e foi encerrado."));
    QThread::msleep(2000);
    EXPECT_FALSE(QFile::exists(marca));
}

} // namespace
