#include "base/Arq_INI.h"
#include "base/Utilidades.h"
#include "console/Atualizador.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

using namespace lumivo;
using namespace lumivo::teste;
using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture, and so a new `a`, for each test; run counts and message boxes
// don't carry over from one test to another.
class AtualizadorTeste : public ::testing::Test {
protected:
    AtualizadorTeste() {
        // Just a path: the constructor creates no file there. The PATH checks compare the ini with
        // this value in native separators.
        a.amb.executavel = a.amb.pastaPrograma + "/Lumivo.exe";
        a.g.TituloSistema = "Lumivo PDV";
    }
    // A tiny updater: notes each run in "execucoes" of its folder, then does what `corpo` says.
    void instalaAtualizador(const QString& pasta, const QString& corpo = {}) {
        QDir().mkpath(pasta);
        QFile f(QDir(pasta).filePath("Atualizador.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The count is written before `corpo`, so a run that is later killed still counts.
        // `execucoes` is a relative name, so the run is found only if update starts the script
        // with its own folder as working directory.
        f.write(("#!/bin/sh\necho rodou >> execucoes\n" + corpo + "\n").toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // A missing file means no run yet, which lets a test take a count before the first one.
    int execucoes(const QString& pasta) const {
        QFile f(QDir(pasta).filePath("execucoes"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readAll().count('\n');
    }
    QString ini(const QString& pasta, const char* chave) const {
        return Arq_INI::ler(QDir(pasta).filePath("atualizador.ini"), "MODULO", chave);
    }
    QString logDoDia() const {
        // The log's name comes from the fixture's clock, not the machine's date.
        QFile f(Funcoes_Genericas::arquivoLog(a.amb.pastaPrograma, a.relogio.hoje()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    AmbienteTeste a;
};

TEST_F(AtualizadorTeste, SemAtualizadorSoRegistraNoLog) {
    EXPECT_EQ(Atualizador::update(a.ctx, "1.0.0"), Atualizador::Resultado::NaoLocalizado);
    EXPECT_FALSE(QFile::exists(a.pasta.arquivo("atualizador.ini")));
    EXPECT_TRUE(logDoDia().contains("[LUMIVO] Atualizador.exe n")) << logDoDia().toStdString();
}

TEST_F(AtualizadorTeste, ArquivoNovoTemOTextoExato) {
    ASSERT_TRUE(Atualizador::CriaAtualizadorIni(a.pasta.caminho()));
    QFile f(a.pasta.arquivo("atualizador.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte: CRLF between lines, and none after VERSION=.
    EXPECT_EQ(f.readAll(), QByteArray("[MODULO]\r\nWHO=\r\nDONE=0\r\nPATH=\r\nVERSION="));
}

TEST_F(AtualizadorTeste, EntregaEConfirmacaoAlternam) {
    const QString pasta = a.pasta.caminho();
    // The updater answers DONE=1 once it ran, as a real one does.
    instalaAtualizador(pasta, "sed -i 's/^DONE=0/DONE=1/' atualizador.ini");

    EXPECT_EQ(Atualizador::update(a.ctx, "1.0.0"), Atualizador::Resultado::Executado);
    EXPECT_EQ(execucoes(pasta), 1);
    EXPECT_EQ(ini(pasta, "WHO"), "LUMIVO");
    EXPECT_EQ(ini(pasta, "PATH"), QDir::toNativeSeparators(a.amb.executavel));
    EXPECT_EQ(ini(pasta, "VERSION"), "1.0.0");
    // The script's sed only changes a line starting with DONE=0, so reading 1 here shows the ini
    // was written before the launch and that update waited for the script.
    EXPECT_EQ(ini(pasta, "DONE"), "1");

    // Acknowledged: the section is cleared and the updater does not run.
    EXPECT_EQ(Atualizador::update(a.ctx, "1.0.0"), Atualizador::Resultado::Confirmado);
    EXPECT_EQ(execucoes(pasta), 1);
    for (const char* chave : {"WHO", "PATH", "VERSION"})
        EXPECT_EQ(ini(pasta, chave), "") << chave;
    EXPECT_EQ(ini(pasta, "DONE"), "0");

    // The next start hands over again.
    EXPECT_EQ(Atualizador::update(a.ctx, "1.0.0"), Atualizador::Resultado::Executado);
    EXPECT_EQ(execucoes(pasta), 2);
}

TEST_F(AtualizadorTeste, SoLUMIVOComDONE1EhConfirmacao) {
    const QString pasta = a.pasta.caminho();
    instalaAtualizador(pasta);
    struct Caso {
        const char* who;
        const char* done;
        bool executa;
    };
    // Only the exact pair LUMIVO and 1 confirms; lower case, another name or another DONE value
    // runs the updater again.
    for (const Caso& c : {Caso{"lumivo", "1", true}, Caso{"OUTRO", "1", true}, Caso{"LUMIVO", "0", true},
                          Caso{"LUMIVO", "sim", true}, Caso{"LUMIVO", "1", false}}) {
        Arq_INI::gravar(pasta + "/atualizador.ini", "MODULO", "WHO", c.who);
        Arq_INI::gravar(pasta + "/atualizador.ini", "MODULO", "DONE", c.done);
        // The cases share one folder and its count keeps growing, so each compares the difference:
        // four runs take it from 0 to 4, and the confirming case leaves it at 4.
        const int antes = execucoes(pasta);
        Atualizador::update(a.ctx, "1.0.0");
        EXPECT_EQ(execucoes(pasta) - antes, c.executa ? 1 : 0) << c.who << " DONE=" << c.done;
    }
}

TEST_F(AtualizadorTeste, PastaDoConcentradorQuandoNaoHaNoPrograma) {
    const QString concentrador = a.amb.caminhoWindows("C:\\Concentrador");
    instalaAtualizador(concentrador);
    EXPECT_EQ(Atualizador::PastaAtualizador(a.ctx), concentrador);
    EXPECT_EQ(Atualizador::update(a.ctx, "2.1"), Atualizador::Resultado::Executado);
    EXPECT_EQ(execucoes(concentrador), 1);
    // PATH is the program's own file, not the updater's folder.
    EXPECT_EQ(ini(concentrador, "PATH"), QDir::toNativeSeparators(a.amb.executavel));
}

TEST_F(AtualizadorTeste, AtualizadorQueNaoTerminaEhEncerradoComAviso) {
    const QString pasta = a.pasta.caminho();
    instalaAtualizador(pasta, "sleep 30");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Atualizador::update(a.ctx, "1.0.0", 300ms), Atualizador::Resultado::TempoEsgotado);
    // Far below the script's 30 seconds, yet roomy for a slow machine: the call must return
    // because of the 300 ms limit, not because the script ended.
    EXPECT_LT(t.elapsed(), 10000);
    // Fatal on purpose, since the next lines index the first box.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_TRUE(a.msg.caixas[0].texto.contains("Atualizador.exe")) << a.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(a.msg.caixas[0].titulo, "Lumivo PDV");
}

} // namespace
