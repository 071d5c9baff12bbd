// The scale read on its three roads: the Bematech library's InfoBalanca, the P05.DLL stand-in
// and a serial scale simulator on a pseudo-terminal. Each case gives the quantity box the sale
// screen received, or the box shown with the quantity left as it was.

#include "ImpressoraBiblioteca.h"
#include "ParPty.h"
#include "SimuladorBalanca.h"
#include "base/Arq_INI.h"
#include "base/Instalacao.h"
#include "device/Balanca.h"
#include "support/Caminhos.h"

#include <QElapsedTimer>

namespace lumivo::teste {
namespace {

// ASCII control bytes that ask the scale for its weight; the serial tests compare them with what
// the simulator received.
constexpr char EOT = 4, ENQ = 5;

// Fixture shared by the three roads. A case sets the model and what the scale will answer, ler()
// runs one reading, and the callbacks set in SetUp record what reached the screen, which confere()
// checks along with the message boxes.
class Balanca : public ImpressoraBiblioteca {
protected:
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QStringLiteral("libP05.so")),
                                tmp.filePath(QStringLiteral("libP05.so"))));
        a.amb.pastaPlataforma = tmp.path();
        a.g.BalancaHabilitada = 1;
        // Two different ports, 3 for the scale and 1 for the printer, so that a reading which
        // leaves its own number in PortaECF shows up in the checks below.
        a.g.PortaBalanca = 3;
        a.g.PortaECF = 1;
        driver.txtQuantidade = [this](const QString& q) { quantidade = q; };
        driver.AguardeOff = [this] { ++aguardeOff; };
    }
    void p05(const QString& resultado, const QString& peso) {
        QFile f(tmp.filePath(QStringLiteral("P05.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[P05]\nResultado=%1\nPeso=%2\n").arg(resultado, peso).toLatin1());
    }
    QString logP05() const {
        QFile f(tmp.filePath(QStringLiteral("P05.log")));
        // A log that cannot be opened reads as empty text, so a library that was not called fails
        // the comparison.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QStringList caixas() const { return a.msg.textos(); }
    // One press of the scale key, from a quantity box holding 2,000.
    void ler() {
        a.msg.caixas.clear();
        // No scale reply in these tests yields 2,000, so finding it afterwards means the reading
        // left the quantity alone.
        quantidade = QStringLiteral("2,000");
        aguardeOff = 0;
        Funcoes_Genericas::LePesoBalanca(a.ctx);
    }
    // The quantity the screen got, and the one box shown or none.
    void confere(const QString& esperada, const std::optional<Caixa>& caixa) {
        EXPECT_EQ(quantidade, esperada);
        if (!caixa) {
            EXPECT_TRUE(a.msg.caixas.isEmpty()) << caixas().join(u'|').toStdString();
        } else {
            // The index below needs exactly one box; ASSERT leaves confere() when the count is
            // wrong.
            ASSERT_EQ(a.msg.caixas.size(), 1);
            EXPECT_EQ(a.msg.caixas[0], *caixa);
        }
    }

    QString quantidade = QStringLiteral("2,000");
    int aguardeOff = 0;
};

TEST_F(Balanca, NotEnabledOnlySaysSo) {
    a.g.BalancaHabilitada = 0;
    // Model 6 has a road, so the message can be put down to the disabled flag.
    a.g.ModeloBalanca = 6;
    Funcoes_Genericas::LePesoBalanca(a.ctx);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Balança Pesadora Não Habilitada neste Terminal!"),
                                      Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_EQ(quantidade, QStringLiteral("2,000"));
    EXPECT_EQ(aguardeOff, 1);
    // The printer keeps its own port whatever the scale reads.
    EXPECT_EQ(a.g.PortaECF, 1);
}

TEST_F(Balanca, BematechLibraryRoad) {
    usarBematech();
    auto critica = [](const char* texto, const char* titulo) {
        return Caixa{QString::fromUtf8(titulo), QString::fromUtf8(texto), Icone::Critico, Botoes::Ok, 1};
    };
    struct Caso {
        int modelo;
        QString extra;
        QString quantidade;
        std::optional<Caixa> caixa;
    };
    // The weight counts thousandths: 12 gives 0,012. Weight 0 writes 1,000 as well as showing its
    // box, whereas a library call made to return 0 leaves 2,000 in place.
    const QList<Caso> casos = {
        {1, QStringLiteral("[Balanca]\nPeso=1250\n"), QStringLiteral("1,250"), {}},
        {0, QStringLiteral("[Balanca]\nPeso=12\n"), QStringLiteral("0,012"), {}},
        {4, QStringLiteral("[Balanca]\nPeso=0\n"), QStringLiteral("1,000"),
         critica("ERRO ao ler informações de peso da balança.", "Lumivo")},
        {2, QStringLiteral("[Balanca]\nPeso=1250\n[Falhas]\nBematech_FI_InfoBalanca=0\n"), QStringLiteral("2,000"),
         critica("ERRO! Balança não encontrada.", "ATENÇÃO")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.extra.toStdString());
        configurar(QStringLiteral("2026-12-16T10:00:00"), c.extra);
        a.g.ModeloBalanca = c.modelo;
        ler();
        confere(c.quantidade, c.caixa);
    }
    EXPECT_EQ(a.g.PortaECF, 1);
}

TEST_F(Balanca, P05LibraryRoad) {
    a.g.ModeloBalanca = 5;
    const Caixa instavel{QStringLiteral("ILVO "),
                         QStringLiteral("ERRO ao ler informações de peso da balança. << Peso Instável / Negativo  >>"),
                         Icone::Critico, Botoes::Ok, 1};
    struct Caso {
        QString resultado, peso, quantidade;
        std::optional<Caixa> caixa;
    };
    // Five digits count thousandths, so 01250 gives 1,250. Letters in their place keep the old
    // quantity, while 00000 replaces it with 1,000. With Resultado=0 the weight 01250 is ignored.
    const QList<Caso> casos = {
        {QStringLiteral("1"), QStringLiteral("01250"), QStringLiteral("1,250"), {}},
        {QStringLiteral("1"), QStringLiteral("00000"), QStringLiteral("1,000"),
         Caixa{QStringLiteral("Lumivo"), QStringLiteral("ERRO ao ler informações de peso da balança."), Icone::Critico,
               Botoes::Ok, 1}},
        {QStringLiteral("1"), QStringLiteral("PPPPP"), QStringLiteral("2,000"), instavel},
        {QStringLiteral("1"), QStringLiteral("SSSSS"), QStringLiteral("2,000"), instavel},
        {QStringLiteral("0"), QStringLiteral("01250"), QStringLiteral("2,000"),
         Caixa{QStringLiteral("ILVO"), QStringLiteral("Erro ao Abrir Porta de Comunicação COM&3"), Icone::Nenhum,
               Botoes::Ok, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString(c.resultado + u' ' + c.peso).toStdString());
        p05(c.resultado, c.peso);
        // Removed so that the log compared below holds this reading alone.
        QFile::remove(tmp.filePath(QStringLiteral("P05.log")));
        ler();
        confere(c.quantidade, c.caixa);
        // The port opens with the scale's own number and is always closed again.
        EXPECT_EQ(logP05(), QStringLiteral("AbrePorta 3 2 0 2\nPegaPeso 0 c:\\\nFechaPortaP05\n"));
        // AguardeOff is expected after the port error, but not after a weight, a zero or an
        // unstable reading.
        EXPECT_EQ(aguardeOff, c.resultado == QLatin1String("1") ? 0 : 1);
    }
    EXPECT_EQ(a.g.PortaECF, 1);
}

TEST_F(Balanca, ModelSevenOrMoreHasNoRoad) {
    // The first number past the models the other tests use: 0, 1, 2 and 4 for Bematech, 5 for P05
    // and 6 for serial.
    a.g.ModeloBalanca = 7;
    Funcoes_Genericas::LePesoBalanca(a.ctx);
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Marca da Balança não informada!")});
}

// The serial scale on a socat pair; the terminal's lumivo.ini names the scale's COM port.
class BalancaSerial : public Balanca {
protected:
    // The base SetUp runs first because it gives PortaBalanca the 3 that the COM3 key below
    // answers to. That key leads the driver to the pseudo-terminal, so a test that changes
    // PortaBalanca needs a COM entry of its own.
    void SetUp() override {
        Balanca::SetUp();
        ASSERT_TRUE(par.ok()) << par.erro().toStdString();
        ASSERT_TRUE(sim.conectar(par.ladoSimulador()));
        ASSERT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("PORTAS"),
                                    QStringLiteral("COM3"), par.ladoPrograma()));
        // A wait of 400 ms for each reply; the time bound in the silence test is worked out from
        // the same figure.
        ASSERT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("BALANCA"),
                                    QStringLiteral("Espera"), QStringLiteral("400")));
        a.g.ModeloBalanca = 6;
        // Brand 5 opens with ENQ, brand 4 with EOT.
        a.g.MarcaBalanca = 5;
    }
    // Must give the same driver object that ler() used, because the tests look at its port and
    // last reply after the reading.
    BalancaPesadora& balanca() { return *Funcoes_Genericas::Balanca(a.ctx); }

    // Declared before sim, so it is destroyed after it and the simulator is gone before the pair
    // it is connected to.
    pares::ParPty par;
    pares::SimuladorBalanca sim;
};

TEST_F(BalancaSerial, RepliesByLength) {
    using S = pares::SimuladorBalanca;
    const QString zero = QStringLiteral("Erro!\r\nPeso não pode ser Igual ou menor que ZERO!");
    struct Caso {
        QByteArray resposta;
        QString quantidade, caixa;
        bool portaAberta;
    };
    // Replies of digits alone count thousandths: 0001500 gives 1,500. Those with a comma lose
    // their blanks and pass as they stand, so 2,5 is not filled out to 2,500. The eight bytes of
    // the last case get a different message from a reply of known length with bad content.
    const QList<Caso> casos = {
        {S::resposta7("01250"), QStringLiteral("1,250"), {}, true},
        {S::resposta7("00000"), QStringLiteral("2,000"), zero, false},
        {S::resposta7("01A50"), QStringLiteral("2,000"), QStringLiteral("Erro ao ler peso da balança!"), true},
        {S::resposta46("0001500"), QStringLiteral("1,500"), {}, true},
        {S::resposta46("0000000"), QStringLiteral("2,000"), zero, false},
        {S::resposta56(" 1,234 "), QStringLiteral("1,234"), {}, true},
        {S::resposta56(" 0,000 ", 112), QStringLiteral("2,000"), zero, false},
        {S::resposta56(" 2,5 ", 112), QStringLiteral("2,5"), {}, true},
        {S::resposta56(" PESO? "), QStringLiteral("2,000"), QStringLiteral("Erro ao ler peso da balança!"), true},
        {QByteArray("12345678"), QStringLiteral("2,000"), QStringLiteral("Erro ao Lêr informação da Balança!"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        sim.definirResposta(c.resposta);
        ler();
        EXPECT_EQ(quantidade, c.quantidade);
        EXPECT_EQ(caixas(), c.caixa.isEmpty() ? QStringList() : QStringList{c.caixa});
        // In this table a zero weight closes the port and the other replies leave it open, so a
        // case that follows a zero also checks that the port opens again.
        EXPECT_EQ(balanca().porta.conectada(), c.portaAberta);
        EXPECT_EQ(balanca().RespostaBalanca, QString::fromLatin1(c.resposta));
    }
    EXPECT_EQ(a.g.PortaECF, 1);
}

TEST_F(BalancaSerial, FilizolaAsksWithEotOthersWithEnq) {
    sim.definirResposta(pares::SimuladorBalanca::resposta7("00750"));
    a.g.MarcaBalanca = 4;
    ler();
    EXPECT_EQ(quantidade, QStringLiteral("0,750"));
    EXPECT_EQ(sim.recebidos(), QByteArray(1, EOT));

    // A scale that answers only EOT: the ENQ goes unanswered, the first resend (EOT) is read.
    a.g.MarcaBalanca = 5;
    sim.aceitarSomente(EOT);
    ler();
    EXPECT_EQ(quantidade, QStringLiteral("0,750"));
    // The received bytes add up over both readings: the first EOT belongs to brand 4, then come
    // the ENQ of brand 5 and its resend.
    EXPECT_EQ(sim.recebidos(), QByteArray(1, EOT) + QByteArray(1, ENQ) + QByteArray(1, EOT));
}

TEST_F(BalancaSerial, SilenceMeansFiveRequestsThenTheMessage) {
    sim.definirResposta({});
    QElapsedTimer t;
    t.start();
    ler();
    // One request in the brand's own byte, then four resends, which are EOT even though brand 5
    // starts with ENQ.
    EXPECT_EQ(sim.recebidos(), QByteArray(1, ENQ) + QByteArray(4, EOT));
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Erro ao Lêr informação da Balança!")});
    EXPECT_EQ(quantidade, QStringLiteral("2,000"));
    // The counter is back at 0 after giving up, so this failure does not use up tries of the next
    // reading.
    EXPECT_EQ(balanca().TentativasBalanca, 0);
    // Five timed waits of the configured length, not a counted loop.
    EXPECT_GE(t.elapsed(), 5 * 400 - 50);
}

TEST_F(BalancaSerial, BrandNotInformedDoesNothingAndAMissingPortSaysSo) {
    a.g.MarcaBalanca = 0;
    ler();
    EXPECT_TRUE(sim.recebidos().isEmpty());
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    a.g.MarcaBalanca = 5;
    a.g.PortaBalanca = 9;
    // COM9 is given a path that does not exist, so opening the port fails; the box and a
    // RetornoECF of 1 report it, and the quantity stays.
    ASSERT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("PORTAS"),
                                QStringLiteral("COM9"), tmp.filePath(QStringLiteral("nao-existe"))));
    ler();
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("Balança não localizada na Porta Serial COM: 9 não pode ser aberta")});
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_EQ(quantidade, QStringLiteral("2,000"));
}

} // namespace
} // namespace lumivo::teste
