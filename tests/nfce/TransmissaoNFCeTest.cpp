// The note of a closed receipt sent to the tax-authority simulator: the answer recorded on the
// receipt row, the refusal undone, the unknown outcome consulted by key, one authorised note
// per sale; the contingency note stored, printed and sent later to the server's row.

#include "base/Arq_INI.h"
#include "base/Dinheiro.h"
#include "support/Caminhos.h"
#include "nfce/CancelaVendaNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/DanfeNFCe.h"
#include "nfce/EmissaoNFCe.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/InutilizarNFCe.h"
#include "base/NumeracaoNFCe.h"
#include "base/Grava_Config_NFCe.h"
#include "nfce/ServicosSefaz.h"
#include "support/SimuladorSefaz.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "base/EsperaPar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;
using NFCe::EmissaoNFCe;

namespace {

const QString kEsquemas = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/Esquemas");

QVariant valor(const AmbienteTeste& a, const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(a.pasta.banco());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    EXPECT_TRUE(q.exec() && q.next()) << sql.toStdString();
    return q.value(0);
}

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TransmissaoNFCe : public ::testing::Test {
protected:
    SimuladorSefaz sim;

    void SetUp() override {
        ASSERT_TRUE(sim.ok()) << sim.erro().toStdString();
        nfce::InstalaImpressoraDanfceQt();
    }
    void TearDown() override { nfce::DefineImpressoraDanfce(nullptr); }

    // A terminal closing receipt 57 (two items, 50.00 in cash) whose next note is `numero`, its
    // component loaded from the configuration the program writes and pointed at the simulator.
    // The payment rows of receipt 57 and of an earlier receipt 56 not yet copied are on file.
    // The call limit is one only a hang reaches unless the test waits out a silent call.
    std::unique_ptr<AmbienteTeste> terminal(qint64 numero, int limiteMs = 60000) {
        auto a = std::make_unique<AmbienteTeste>();
        EstadoGlobal& g = a->g;
        sim.escreveServidores(a->amb.pastaPrograma);
        apontaCursoresVenda(*a);
        identidadeVenda(g, QStringLiteral("NFC-e"));
        emitenteNFCe(g);
        g.NumeroSerieECF = QStringLiteral("NFCE01");
        g.CertificadoTipo = QStringLiteral("0");
        g.CertificadoNome = sim.certificadoCliente();
        g.CertificadoPinCode = SimuladorSefaz::pinCliente();
        NFCe::Grava_Config_NFCe(a->ctx);
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "IntervaloReciboMs", "10");
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", QString::number(limiteMs));
        NFCe::Carrega_Config_Componente(a->ctx);
        g.ComponenteNFCe->PastaEsquemas = kEsquemas;
        g.PagamentosCupom = {QStringLiteral("01|50,00|Dinheiro")};
        g.QtdPagamentosCupom = 1;
        g.ImpressoraDANFe = a->pasta.arquivo("danfe.pdf");
        const QSqlDatabase db = a->pasta.banco();
        gravaCupomNFCe(db, VendaNFCe{});
        executaSql(db, "UPDATE Tb_ECF SET nNFCe = ?", {numero});
        for (int ccf : {56, 57})
            insereLinha(db, "Tb_FinalizadoraXCupom",
                        {{"S_Fiscal", "NFCE01"}, {"CCF", ccf}, {"Finalizadora", "Dinheiro"}, {"Valor", 50.0}});
        return a;
    }

    static EmissaoNFCe fecha(AmbienteTeste& a) {
        qint16 serie = 1;
        return NFCe::Emite_NFCe(a.ctx, serie);
    }

    // Authorised notes of one number at the simulator.
    int autorizadas(qint64 numero) const {
        int n = 0;
        for (const QString& l : sim.notas()) {
            const QStringList c = l.split(u' ');
            if (c.size() == 2 && c[0].mid(25, 9).toLongLong() == numero &&
                (c[1] == u"100" || c[1] == u"150"))
                ++n;
        }
        return n;
    }

    // The signed notes the simulator received, as sent.
    QList<QByteArray> notasRecebidas() const {
        QList<QByteArray> r;
        for (const QString& arquivo : sim.arquivosPedidos())
            if (arquivo.endsWith(QLatin1String("NFeAutorizacao4.xml"))) {
                const QByteArray d = SimuladorSefaz::dados(le(arquivo));
                const qsizetype i = d.indexOf("<NFe");
                r << d.mid(i, d.indexOf("</NFe>") + 6 - i);
            }
        return r;
    }
};

struct CasoEnvio {
    const char* nome;
    const char* regras;
    EmissaoNFCe esperado;
    bool numeroDevolvido;
    const char* ocorrencia; // nullptr: Null
    bool chaveNaLinha;      // the key stays on the row (authorised or pending)
    bool pagamentosMantidos;
    int autorizadas;
    QStringList caixas; // texts, in order
    bool perguntaNao = false;
};

TEST_F(TransmissaoNFCe, ForcedAnswersGiveRowsFilesBoxesCounterAndPayments) {
    const QString recusa225 = QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe");
    const QString r539 = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso");
    const QString r218 = QStringLiteral("Rejeição: código 218 simulado");
    const QString den = QStringLiteral("Uso Denegado");
    const CasoEnvio casos[] = {
        {"100", "", EmissaoNFCe::Autorizada, false, "Autorizado o uso da NF-e", true, true, 1, {}},
        {"100, nao imprimir", "", EmissaoNFCe::Autorizada, false, "Autorizado o uso da NF-e", true, true, 1,
         {"Deseja imprimir?"}, true},
        {"150", "NFeAutorizacao4 * 150", EmissaoNFCe::Autorizada, false, "Autorizado o uso da NF-e", true, true, 1, {}},
        {"225", "NFeAutorizacao4 * 225", EmissaoNFCe::NaoEmitida, true, nullptr, false, false, 0,
         {"NFC-e não Autorizada!\n" + recusa225, "Erro: " + recusa225}},
        {"539", "NFeAutorizacao4 * 539", EmissaoNFCe::NaoEmitida, false, nullptr, false, false, 0,
         {"NFC-e não Autorizada!\n" + r539, "Erro: " + r539}},
        {"218", "NFeAutorizacao4 * 218", EmissaoNFCe::NaoEmitida, false, nullptr, false, false, 0,
         {"NFC-e não Autorizada!\n" + r218, "Erro: " + r218}},
        // A refusal for duplicity is told once.
        {"duplicidade", "NFeAutorizacao4 * 218 # Rejeição: Duplicidade de NF-e", EmissaoNFCe::NaoEmitida, false,
         nullptr, false, false, 0, {"NFC-e não Autorizada!\nRejeição: Duplicidade de NF-e"}},
        {"110", "NFeAutorizacao4 * 110", EmissaoNFCe::NaoEmitida, false, "Uso Denegado", false, false, 0,
         {"NFC-e não Autorizada!\n" + den, "Erro: " + den}},
        // 204 with no note held: consulted (217), the same bytes sent once more and authorised.
        {"204", "NFeAutorizacao4 * 204 1", EmissaoNFCe::Autorizada, false, "Autorizado o uso da NF-e", true, true, 1,
         {}},
        {"sem resposta, nota na Sefaz", "NFeAutorizacao4 * atraso 1", EmissaoNFCe::Autorizada, false,
         "Autorizado o uso da NF-e", true, true, 1, {}},
        {"sem resposta, nota ausente", "NFeAutorizacao4 * perdida 1", EmissaoNFCe::Autorizada, false,
         "Autorizado o uso da NF-e", true, true, 1, {}},
    };
    qint64 numero = 1000;
    for (const CasoEnvio& c : casos) {
        SCOPED_TRACE(c.nome);
        numero += 10;
        sim.forcar(QString::fromUtf8(c.regras));
        auto a = terminal(numero, 3000);
        a->g.ConfirmaImpressaoFiscal = c.perguntaNao;
        if (c.perguntaNao)
            a->msg.responder(Resposta::Nao);
        const EmissaoNFCe r = fecha(*a);
        EXPECT_EQ(r, c.esperado);
        EXPECT_EQ(a->msg.textos(), c.caixas);
        EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), c.numeroDevolvido ? numero : numero + 1);
        const QVariant ocorrencia = valor(*a, "SELECT Ocorrencia FROM Tb_Cupom WHERE CCF = 57");
        if (c.ocorrencia) {
            EXPECT_EQ(ocorrencia.toString(), QString::fromUtf8(c.ocorrencia));
        } else {
            EXPECT_TRUE(ocorrencia.isNull()) << ocorrencia.toString().toStdString();
        }
        EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom WHERE CCF = 57").toString(),
                  c.chaveNaLinha ? a->g.ChaveNFCe : QString());
        // Only this receipt's payment rows go with a refusal.
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 57").toInt(), c.pagamentosMantidos ? 1 : 0);
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 56").toInt(), 1);
        EXPECT_EQ(a->g.PagamentosCupom.size(), c.pagamentosMantidos ? 1 : 0);
        EXPECT_EQ(autorizadas(numero), c.autorizadas);
        // Every note sent was the one signed, byte for byte (a resend too).
        const QByteArray assinada = le(a->g.ComponenteNFCe->DiretorioXml() + a->g.ChaveNFCe + "-env.xml");
        ASSERT_FALSE(assinada.isEmpty());
        for (const QByteArray& enviada : notasRecebidas())
            if (enviada.contains(a->g.ChaveNFCe.toLatin1())) {
                EXPECT_TRUE(assinada.contains(enviada));
            }
        const bool autorizada = r == EmissaoNFCe::Autorizada;
        EXPECT_EQ(QFileInfo::exists(a->g.ComponenteNFCe->DiretorioXml() + a->g.ChaveNFCe + "-nfce.xml"), autorizada);
        EXPECT_EQ(QFileInfo::exists(a->g.ImpressoraDANFe), autorizada && !c.perguntaNao);
        if (autorizada) {
            EXPECT_EQ(valor(*a, "SELECT Mod_Emissao FROM Tb_Cupom").toInt(), 0);
            EXPECT_EQ(valor(*a, "SELECT Protocolo FROM Tb_Cupom").toString(), a->g.ProtocoloNFCe);
            EXPECT_FALSE(a->g.ProtocoloNFCe.isEmpty());
            EXPECT_EQ(valor(*a, "SELECT Recibo FROM Tb_Cupom").toString(), a->g.DigValNFCe);
            EXPECT_EQ(valor(*a, "SELECT Data_Entrega_NFCe FROM Tb_Cupom").toString(),
                      QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).date().toString("dd/MM/yyyy"));
        }
        if (QLatin1String(c.nome) == QLatin1String("150")) {
            EXPECT_EQ(a->g.MotivoRetornoNFCe, "Autorizado o uso da NF-e, autorização fora de prazo");
        }
    }
}

TEST_F(TransmissaoNFCe, UnreachableConsultationKeepsTheSalePendingUntilTheNextClose) {
    sim.forcar("NFeAutorizacao4 * atraso 1\nNFeConsultaProtocolo4 * queda 1");
    auto a = terminal(2000, 3000);
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Indefinida);
    ASSERT_EQ(a->msg.textos().size(), 1);
    EXPECT_TRUE(a->msg.textos().first().contains("sem resposta final")) << a->msg.textos().first().toStdString();
    const QString chave = a->g.ChaveNFCe;
    // Number, payments and key kept; nothing counts as issued.
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), 2001);
    EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom").toString(), chave);
    EXPECT_TRUE(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").isNull());
    EXPECT_TRUE(valor(*a, "SELECT Protocolo FROM Tb_Cupom").isNull());
    EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 57").toInt(), 1);
    EXPECT_EQ(a->g.PagamentosCupom.size(), 1);

    // The next close consults the key first and finds the note authorised: no second note.
    a->msg.caixas.clear();
    a->g.XMLNFCe.clear();
    a->g.ChaveNFCe.clear();
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Autorizada);
    EXPECT_TRUE(a->msg.textos().isEmpty()) << a->msg.textos().join(" | ").toStdString();
    EXPECT_EQ(a->g.ChaveNFCe, chave);
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), 2001);
    EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "Autorizado o uso da NF-e");
    EXPECT_FALSE(valor(*a, "SELECT Protocolo FROM Tb_Cupom").toString().isEmpty());
    EXPECT_EQ(autorizadas(2000), 1);
    EXPECT_EQ(notasRecebidas().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(a->g.ImpressoraDANFe));
    // The note kept with its protocol, built from the consultation.
    EXPECT_TRUE(le(a->g.ComponenteNFCe->DiretorioXml() + chave + "-nfce.xml").contains("<nProt>"));
}

// An answer to the consultation that is not about the note, or a lot received whose result
// never came, leaves the sale pending with its number and key: the next close finds the note
// the authority holds instead of issuing a second one with the same or a new number.
TEST_F(TransmissaoNFCe, ConsultationRefusedOrLotWithoutResultStaysPendingWithOneNotePerSale) {
    struct Caso {
        const char* nome;
        const char* regras;
        bool reciboNaoSai; // the receipt query's address points at a closed port
    };
    const Caso casos[] = {
        {"108 na consulta", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 108 1", false},
        {"109 na consulta", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 109 1", false},
        {"656 na consulta", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 656 1", false},
        {"103, consulta do recibo nao sai", "NFeAutorizacao4 %1 103 1\nNFeConsultaProtocolo4 %1 108 1", true},
        {"103, consulta do recibo sem resposta", "NFeAutorizacao4 %1 103 1\nNFeRetAutorizacao4 %1 atraso 1\n"
                                                 "NFeConsultaProtocolo4 %1 108 1",
         false},
    };
    qint64 numero = 8000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        numero += 10;
        // Rules by number: a line the simulator served once counts as used.
        sim.forcar(QString::fromUtf8(c.regras).arg(numero));
        auto a = terminal(numero, 1500);
        if (c.reciboNaoSai)
            Arq_INI::gravar(QDir(a->amb.pastaPrograma).filePath("nfceServidoresHom.ini"), "SP", "NFeRetAutorizacao4",
                            QStringLiteral("https://127.0.0.1:%1/hom/NFeRetAutorizacao4").arg(portaFechada()));
        EXPECT_EQ(fecha(*a), EmissaoNFCe::Indefinida);
        ASSERT_EQ(a->msg.textos().size(), 1);
        EXPECT_TRUE(a->msg.textos().first().contains("sem resposta final")) << a->msg.textos().first().toStdString();
        const QString chave = a->g.ChaveNFCe;
        EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), numero + 1);
        EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom WHERE CCF = 57").toString(), chave);
        EXPECT_TRUE(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom WHERE CCF = 57").isNull());
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 57").toInt(), 1);

        // The next close settles this key: one authorised note of the sale, under its first number.
        a->msg.caixas.clear();
        a->g.XMLNFCe.clear();
        a->g.ChaveNFCe.clear();
        EXPECT_EQ(fecha(*a), EmissaoNFCe::Autorizada);
        EXPECT_EQ(a->g.ChaveNFCe, chave);
        EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), numero + 1);
        EXPECT_EQ(autorizadas(numero), 1);
        EXPECT_EQ(autorizadas(numero + 1), 0);
    }
}

// The sale-cancel key on a receipt whose note was sent without a final answer: the key is
// consulted before any row goes. Authorised: the receipt stays as the issued note it is.
// Absent: the number goes back. Unknown: the key waits in Tb_NFCePendente.
TEST_F(TransmissaoNFCe, SaleCancelKeyConsultsAKeyWithoutAnswerBeforeRemovingTheReceipt) {
    struct Caso {
        const char* nome;
        const char* regras; // the close, then the consultation of the cancel
        bool fica;          // the receipt stays, authorised
        bool numeroDevolvido;
        bool pendente;
    };
    const Caso casos[] = {
        {"autorizada", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 queda 1", true, false, false},
        {"ausente", "NFeAutorizacao4 %1 perdida 1\nNFeConsultaProtocolo4 %1 queda 1", false, true, false},
        {"consulta recusada", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 108 2", false, false, true},
        {"Sefaz fora", "NFeAutorizacao4 %1 atraso 1\nNFeConsultaProtocolo4 %1 queda 2", false, false, true},
    };
    qint64 numero = 9000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        numero += 10;
        // Rules by number: a line the simulator served once counts as used.
        sim.forcar(QString::fromUtf8(c.regras).arg(numero));
        auto a = terminal(numero, 1500);
        ASSERT_EQ(fecha(*a), EmissaoNFCe::Indefinida);
        const QString chave = a->g.ChaveNFCe;
        a->msg.caixas.clear();
        int copias = 0;
        ASSERT_TRUE(NFCe::Cancela_Venda_NFCe(a->ctx, [&](Contexto&) { ++copias; }).ok());
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_Cupom WHERE CCF = 57").toInt(), c.fica ? 1 : 0);
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 57").toInt(), c.fica ? 1 : 0);
        EXPECT_EQ(copias, c.fica ? 1 : 0);
        EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), c.numeroDevolvido ? numero : numero + 1);
        EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_NFCePendente WHERE Chave_NFCe = ? AND Situacao = 'PENDENTE'",
                        {chave})
                      .toInt(),
                  c.pendente ? 1 : 0);
        if (c.fica) {
            EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "Autorizado o uso da NF-e");
            EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom").toString(), chave);
            EXPECT_FALSE(valor(*a, "SELECT Protocolo FROM Tb_Cupom").toString().isEmpty());
            ASSERT_EQ(a->msg.textos().size(), 1);
            EXPECT_TRUE(a->msg.textos().first().startsWith(
                QStringLiteral("NFC-e %1 autorizada pela Sefaz: a venda foi emitida e não foi cancelada.").arg(numero)));
        } else {
            EXPECT_TRUE(a->msg.textos().isEmpty()) << a->msg.textos().join(" | ").toStdString();
        }
        EXPECT_EQ(autorizadas(numero), c.fica || c.pendente ? 1 : 0);
    }
}

// A key found absent whose number can no longer go back (a later note took the next one) is
// listed for voiding, and the voiding window offers its number: no silent hole in the series.
TEST_F(TransmissaoNFCe, NumberGivenBackAfterLaterOnesIsListedForVoiding) {
    const qint64 numero = 9100;
    sim.forcar(QStringLiteral("NFeAutorizacao4 %1 perdida 1\nNFeConsultaProtocolo4 %1 queda 1").arg(numero));
    auto a = terminal(numero, 1500);
    ASSERT_EQ(fecha(*a), EmissaoNFCe::Indefinida);
    const QString chave = a->g.ChaveNFCe;
    ASSERT_TRUE(Funcoes_Genericas::ProximoNumeroNFCe(a->ctx).ok()) << "another note takes the next number";
    a->msg.caixas.clear();
    ASSERT_TRUE(NFCe::Cancela_Venda_NFCe(a->ctx, [](Contexto&) {}).ok());
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), numero + 2) << "a later number is never taken back";
    EXPECT_EQ(valor(*a, "SELECT Situacao FROM Tb_NFCePendente WHERE Chave_NFCe = ?", {chave}).toString(), "INUTILIZAR");
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_NFCePendente WHERE Chave_NFCe = ?", {chave}).toLongLong(), numero);

    a->g.SerieNFCe = chave.mid(22, 3);
    InutilizarNFCe janela(a->ctx);
    janela.Form_Load();
    EXPECT_EQ(janela.Txt_Inicial, QString::number(numero));
    EXPECT_EQ(janela.Txt_Final, QString::number(numero));
}

TEST_F(TransmissaoNFCe, PendingKeyGoesAsideWhenTheSaleIsIssuedInContingency) {
    sim.forcar("NFeAutorizacao4 * atraso 1\nNFeConsultaProtocolo4 * queda 2");
    auto a = terminal(3000, 3000);
    ASSERT_EQ(fecha(*a), EmissaoNFCe::Indefinida);
    const QString pendente = a->g.ChaveNFCe;

    // Off-line now: the consultation fails again, the key waits aside, a contingency note goes.
    a->g.TipoEmissaoNFCe = 1;
    a->msg.caixas.clear();
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Contingencia);
    EXPECT_NE(a->g.ChaveNFCe, pendente);
    EXPECT_EQ(a->g.ChaveNFCe.mid(25, 9).toLongLong(), 3001);
    EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "CONTINGENCIA");
    EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_NFCePendente WHERE Situacao = 'PENDENTE'").toString(), pendente);

    // Later the batch finds the first note authorised: a second note of the sale, to cancel,
    // flagged once the server holds its row. While the server is away it stays pending.
    EXPECT_TRUE(NFCe::Consulta_Pendentes(a->ctx).isEmpty());
    EXPECT_EQ(valor(*a, "SELECT Situacao FROM Tb_NFCePendente").toString(), "PENDENTE");
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    a->g.ServidorBD = servidor.config();
    const QList<NFCe::NFCePendenteResolvida> resolvidas = NFCe::Consulta_Pendentes(a->ctx);
    ASSERT_EQ(resolvidas.size(), 1);
    EXPECT_EQ(resolvidas[0].chave, pendente);
    EXPECT_EQ(resolvidas[0].situacao, "CANCELAR");
    EXPECT_EQ(valor(*a, "SELECT Situacao FROM Tb_NFCePendente").toString(), "CANCELAR");
    EXPECT_EQ(valor(*a, "SELECT Protocolo FROM Tb_NFCePendente").toString(), resolvidas[0].protocolo);
    const QList<QVariantMap> linhas =
        linhasVenda(servidor.banco(), "SELECT * FROM Tb_Cupom WHERE Chave_NFCe = '" + pendente + "'");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].value("OCORRENCIA").toString(), "Autorizado o uso da NF-e");
    EXPECT_EQ(linhas[0].value("PROTOCOLO").toString(), resolvidas[0].protocolo);
    EXPECT_EQ(linhas[0].value("CCF").toLongLong(), 3000);
    // Its amounts are the note's, as the authority received it: the server's day totals count it.
    QString recebida;
    for (const QByteArray& n : notasRecebidas())
        if (n.contains(pendente.toLatin1()))
            recebida = QString::fromUtf8(n);
    ASSERT_FALSE(recebida.isEmpty());
    // The note's totals group: an item carries tags of the same names.
    recebida = recebida.mid(recebida.indexOf(QLatin1String("<ICMSTot>")));
    const auto tag = [&recebida](const char* t) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(t))).match(recebida);
        return Decimal::deTexto(m.captured(1));
    };
    const auto coluna = [&](const char* c) { return Decimal::deVariant(linhas[0].value(QLatin1String(c))); };
    ASSERT_TRUE(tag("vNF").has_value());
    EXPECT_GT(tag("vNF")->sinal(), 0);
    EXPECT_EQ(coluna("VALOR_LIQUIDO"), tag("vNF"));
    EXPECT_EQ(coluna("VALOR_TOTAL_NFCE"), tag("vNF"));
    EXPECT_EQ(coluna("SUBTOTAL"), tag("vProd"));
    EXPECT_EQ(coluna("VALOR_TOTAL_TRIBUTOS"), tag("vTotTrib"));
}

TEST_F(TransmissaoNFCe, FailureBeforeSendingGivesTheNumberBack) {
    auto a = terminal(4000);
    sim.parar();
    EXPECT_EQ(fecha(*a), EmissaoNFCe::NaoEmitida);
    ASSERT_EQ(a->msg.textos().size(), 1);
    EXPECT_TRUE(a->msg.textos().first().endsWith("\nErro: Favor verificar disponibilidade do servidor da Sefaz"));
    EXPECT_EQ(a->msg.caixas.first().titulo, "Atenção");
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), 4000);
    EXPECT_TRUE(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom").isNull());
    EXPECT_EQ(valor(*a, "SELECT COUNT(*) FROM Tb_FinalizadoraXCupom WHERE CCF = 56").toInt(), 1);
    EXPECT_TRUE(a->g.XMLNFCe.isEmpty());
}

TEST_F(TransmissaoNFCe, PrintErrorAfterTheAuthorisationIsReportedApart) {
    nfce::DefineImpressoraDanfce(nullptr); // no printing service here
    auto a = terminal(5000);
    a->g.ImpressoraDANFe = QStringLiteral("EPSON TM-T20");
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Autorizada);
    ASSERT_EQ(a->msg.textos().size(), 1);
    EXPECT_TRUE(a->msg.textos().first().startsWith("Erro ao Imprimir DANFe\nImpressora: EPSON TM-T20"));
    EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "Autorizado o uso da NF-e");
    EXPECT_EQ(a->g.MotivoRetornoNFCe, "Autorizado o uso da NF-e");
}

// Contingency: each note stamps its own dhCont, the file is the signed bytes, the row is marked
// before a print that fails, a reprint touches no row.
TEST_F(TransmissaoNFCe, ContingencyNotesStampFilePrintAndReprint) {
    auto a = terminal(6000);
    a->g.TipoEmissaoNFCe = 1;
    a->relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(23, 49, 59), QTimeZone(-3 * 3600)));
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Contingencia);
    EXPECT_TRUE(a->g.XMLNFCe.contains("<dhCont>2026-12-16T23:49:59-03:00</dhCont>"));
    const QString primeira = a->g.ChaveNFCe;
    EXPECT_EQ(le(NFCe::ArquivoXmlContingencia(a->ctx)), a->g.XMLNFCe.toUtf8());
    EXPECT_TRUE(QFileInfo::exists(a->g.ImpressoraDANFe));
    EXPECT_TRUE(a->msg.textos().isEmpty());
    EXPECT_TRUE(sim.pedidos().isEmpty());

    // Ten minutes later, the next sale's note with a failing printer: issued, row marked.
    nfce::DefineImpressoraDanfce(nullptr);
    a->g.ImpressoraDANFe = QStringLiteral("EPSON TM-T20");
    executaSql(a->pasta.banco(), "UPDATE Tb_Cupom SET Ocorrencia = NULL, Chave_NFCe = NULL");
    a->relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), QTimeZone(-3 * 3600)));
    a->g.PagamentosCupom = {QStringLiteral("01|50,00|Dinheiro")};
    EXPECT_EQ(fecha(*a), EmissaoNFCe::Contingencia);
    EXPECT_TRUE(a->g.XMLNFCe.contains("<dhCont>2026-12-16T23:59:59-03:00</dhCont>"));
    EXPECT_EQ(a->msg.textos(), QStringList{"Erro ao Imprimir DANFe em Contingência\nImpressora: EPSON TM-T20"});
    EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "CONTINGENCIA");
    EXPECT_EQ(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom").toString(), a->g.ChaveNFCe);
    EXPECT_EQ(valor(*a, "SELECT nNFCe FROM Tb_ECF").toLongLong(), 6002);
    EXPECT_EQ(valor(*a, "SELECT Hora_Contingencia FROM Tb_Configuracao_NFCe").toString(), "23:59:59");

    // The query window's reprint of the first note: printed, no row touched.
    nfce::InstalaImpressoraDanfceQt();
    a->g.ImpressoraDANFe = a->pasta.arquivo("reimpressao.pdf");
    a->g.ChaveNFCe = primeira;
    executaSql(a->pasta.banco(), "UPDATE Tb_Cupom SET Ocorrencia = 'X'");
    EXPECT_EQ(NFCe::Imprime_Danfe_Contingencia(a->ctx, true), EmissaoNFCe::Contingencia);
    EXPECT_TRUE(QFileInfo::exists(a->g.ImpressoraDANFe));
    EXPECT_EQ(valor(*a, "SELECT Ocorrencia FROM Tb_Cupom").toString(), "X");
    EXPECT_NE(valor(*a, "SELECT Chave_NFCe FROM Tb_Cupom").toString(), primeira);

    // A missing file is told, nothing else.
    a->msg.caixas.clear();
    a->g.ChaveNFCe = QString(44, u'9');
    NFCe::Imprime_Danfe_Contingencia(a->ctx, true);
    EXPECT_EQ(a->msg.textos(), QStringList{"Arquivo XML não encontrado!"});

    // Back on-line: both stamps Null.
    ASSERT_TRUE(NFCe::Sai_Contingencia(a->ctx).ok());
    EXPECT_EQ(a->g.TipoEmissaoNFCe, 0);
    EXPECT_TRUE(a->g.DataHoraContingencia.isEmpty());
    EXPECT_TRUE(valor(*a, "SELECT Data_Contingencia FROM Tb_Configuracao_NFCe").isNull());
    EXPECT_TRUE(valor(*a, "SELECT Hora_Contingencia FROM Tb_Configuracao_NFCe").isNull());
    EXPECT_EQ(valor(*a, "SELECT Tipo_Emissao FROM Tb_Configuracao_NFCe").toInt(), 0);
}

// The later transmission records the server's row: authorised, and a duplicity consulted.
TEST_F(TransmissaoNFCe, LaterTransmissionRecordsTheServerRow) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    auto a = terminal(7000);
    a->g.TipoEmissaoNFCe = 1;
    ASSERT_EQ(fecha(*a), EmissaoNFCe::Contingencia);
    const QString chave = a->g.ChaveNFCe;
    // The copy of the sale put the row on the server; the query window sets the note's data.
    for (const auto& [ccf, k] : {std::pair{7000, chave}, std::pair{7001, QString()}})
        executaSql(servidor.banco(),
                   "INSERT INTO Tb_Cupom (Cod_Cupom, CCF, S_Fiscal, COO, Chave_NFCe, Ocorrencia) VALUES (?, ?, 'NFCE01', ?, ?, "
                   "'CONTINGENCIA')",
                   {ccf, ccf, ccf, k});
    a->form2.Ado_Atualiza.apontar(servidor.fonte());
    a->g.TipoEmissaoNFCe = 0;
    a->g.NumeroNFCe = 7000;
    a->g.ChaveNFCe = chave;
    a->g.XMLNFCe.clear();
    a->g.ComponenteNFCe->DefineAmbiente(1); // the environment is set again before the call
    EXPECT_TRUE(NFCe::Transmite_Contingencia(a->ctx));
    EXPECT_TRUE(a->msg.textos().isEmpty()) << a->msg.textos().join(" | ").toStdString();
    EXPECT_EQ(le(NFCe::ArquivoXmlContingencia(a->ctx)), a->g.XMLNFCe.toUtf8());
    const QList<QVariantMap> linhas = linhasVenda(servidor.banco(), "SELECT * FROM Tb_Cupom WHERE CCF = 7000");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].value("OCORRENCIA").toString(), "Autorizado o uso da NF-e");
    EXPECT_EQ(linhas[0].value("MOD_EMISSAO").toInt(), 1);
    EXPECT_EQ(linhas[0].value("PROTOCOLO").toString(), a->g.ProtocoloNFCe);
    const QString protocolo = a->g.ProtocoloNFCe;

    // Sent again (its answer was lost): 204, consulted, the same protocol recorded.
    executaSql(servidor.banco(), "UPDATE Tb_Cupom SET Ocorrencia = 'CONTINGENCIA', Protocolo = NULL");
    EXPECT_TRUE(NFCe::Transmite_Contingencia(a->ctx));
    const QList<QVariantMap> depois = linhasVenda(servidor.banco(), "SELECT * FROM Tb_Cupom WHERE CCF = 7000");
    EXPECT_EQ(depois[0].value("OCORRENCIA").toString(), "Autorizado o uso da NF-e");
    EXPECT_EQ(depois[0].value("PROTOCOLO").toString(), protocolo);
    EXPECT_EQ(autorizadas(7000), 1);
    EXPECT_TRUE(sim.arquivosPedidos().last().endsWith("-hom-NFeConsultaProtocolo4.xml"));
}

// A window that counts its paintings, with a box that takes the keys.
class JanelaEsperaSefaz : public QWidget {
public:
    JanelaEsperaSefaz() {
        auto* l = new QVBoxLayout(this);
        caixa = new QLineEdit(this);
        l->addWidget(caixa);
        resize(200, 60);
    }
    QLineEdit* caixa;
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++pinturas;
        QWidget::paintEvent(e);
    }
};

// While the authority holds its answer the window thread's events go on: a timer fires and the
// window repaints, while a key typed meanwhile waits; the answer, once sent, is recorded as ever,
// and the held key is taken after the wait, before the next one.
TEST_F(TransmissaoNFCe, EventsRunWhileTheAuthorityHoldsItsAnswerAndKeysWaitForIt) {
    sim.forcar(QStringLiteral("NFeAutorizacao4 * segura 1"));
    // The timer below releases the answer: the limit is only for a release that never comes.
    auto a = terminal(1200, 60000);
    JanelaEsperaSefaz janela;
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    janela.caixa->setFocus();

    bool durante = false;
    int pinturasAntes = -1;
    QString caixaDurante = QStringLiteral("(não lida)");
    QTimer relogio;
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, &janela, [&] {
        if (!durante) {
            durante = EsperaPar::esperando();
            pinturasAntes = janela.pinturas;
            QTest::keyClick(janela.windowHandle(), Qt::Key_7);
            janela.update();
            return;
        }
        if (janela.pinturas > pinturasAntes) {
            caixaDurante = janela.caixa->text();
            relogio.stop();
            sim.libera();
        }
    });
    relogio.start();
    const EmissaoNFCe r = fecha(*a);
    relogio.stop();

    EXPECT_TRUE(durante) << "the timer fired only after the wait";
    EXPECT_GT(janela.pinturas, pinturasAntes);
    EXPECT_TRUE(caixaDurante.isEmpty()) << caixaDurante.toStdString();
    EXPECT_EQ(r, EmissaoNFCe::Autorizada);
    EXPECT_EQ(autorizadas(1200), 1);
    EXPECT_EQ(valor(*a, "SELECT Protocolo FROM Tb_Cupom WHERE CCF = 57").toString(), a->g.ProtocoloNFCe);
    EXPECT_FALSE(a->g.ProtocoloNFCe.isEmpty());
    // Only the authorisation was asked: no time-out, no consultation.
    EXPECT_FALSE(sim.arquivosPedidos().last().endsWith("-hom-NFeConsultaProtocolo4.xml"));
    EXPECT_TRUE(a->msg.textos().isEmpty()) << a->msg.textos().join(" | ").toStdString();

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(janela.caixa->text().toStdString(), "7");
    QTest::keyClick(janela.windowHandle(), Qt::Key_8);
    EXPECT_EQ(janela.caixa->text().toStdString(), "78");
}

} // namespace
