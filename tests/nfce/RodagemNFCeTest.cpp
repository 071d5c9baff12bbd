// A bounded soak of the NFC-e sale road: a few hundred sales sold and closed through the
// driver against the tax-authority simulator, each close under random forced answers (refusals,
// unknown outcomes, consultation refusals, silences, lots received without result). Checked
// against the simulator's own record: every authorised note belongs to exactly one sale, no sale
// has two, every sale the close took is authorised, every other one is pending or not issued.

#include "base/Arq_INI.h"
#include "base/Grava_Config_NFCe.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "nfce/CancelaVendaNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/ServicosSefaz.h"
#include "support/SimuladorSefaz.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "support/Caminhos.h"
#include "support/LinhasBanco.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;
namespace CI = lumivo::Comandos_Impressora;

namespace {

const QString kEsquemasRodagem = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/Esquemas");

// What one close may meet, for the note of number N: the emission's answer, and what the
// consultation that follows an unknown outcome answers. Empty: the simulator's own answer.
struct RespostaRodagem {
    const char* autorizacao;
    const char* retorno; // the receipt query after 103
    const char* consulta;
};

const RespostaRodagem kRespostasRodagem[] = {
    {"", "", ""},            {"", "", ""},           {"", "", ""},         {"", "", ""},
    {"150", "", ""},         {"225", "", ""},        {"218", "", ""},      {"539", "", ""},
    {"110", "", ""},         {"204", "", ""},        {"204", "", "108"},   {"atraso", "", ""},
    {"atraso", "", "108"},   {"atraso", "", "109"},  {"atraso", "", "656"}, {"atraso", "", "queda"},
    {"perdida", "", ""},     {"perdida", "", "108"}, {"queda", "", ""},    {"queda", "", "atraso"},
    {"103", "", ""},         {"103", "105", ""},     {"103", "atraso", "108"}, {"103", "queda", "queda"},
};

QString chavePedidoRodagem(const QByteArray& dados) {
    const qsizetype p = dados.indexOf("Id=\"NFe");
    return p < 0 ? QString() : QString::fromLatin1(dados.mid(p + 7, 44));
}

QString tagPedidoRodagem(const QByteArray& xml, const char* nome) {
    const QByteArray abre = QByteArray("<") + nome + '>';
    const qsizetype i = xml.indexOf(abre);
    if (i < 0)
        return {};
    const qsizetype ini = i + abre.size();
    return QString::fromUtf8(xml.mid(ini, xml.indexOf('<', ini) - ini));
}

class RodagemNFCe : public ::testing::Test {
protected:
    SimuladorSefaz sim;
    AmbienteTeste a;
    DriverECF tela;
    QString subtotal;

    void SetUp() override {
        ASSERT_TRUE(sim.ok()) << sim.erro().toStdString();
        nfce::DefineImpressoraDanfce(nullptr); // each DANFE is only reported unprinted: no files
        EstadoGlobal& g = a.g;
        sim.escreveServidores(a.amb.pastaPrograma);
        apontaCursoresVenda(a);
        identidadeVenda(g, QStringLiteral("NFC-e"));
        emitenteNFCe(g);
        g.UnidadeProduto = QStringLiteral("UN");
        g.FormasPagamento[0] = QStringLiteral("Dinheiro");
        g.CertificadoTipo = QStringLiteral("0");
        g.CertificadoNome = sim.certificadoCliente();
        g.CertificadoPinCode = SimuladorSefaz::pinCliente();
        g.ImpressoraDANFe = QString();
        NFCe::Grava_Config_NFCe(a.ctx);
        // Short limits: a silence costs 150 ms, never a real wait.
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "IntervaloReciboMs", "1");
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "ConsultasRecibo", "2");
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "150");
        Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoConexaoMs", "150");
        NFCe::Carrega_Config_Componente(a.ctx);
        g.ComponenteNFCe->PastaEsquemas = kEsquemasRodagem;
        const QSqlDatabase db = a.pasta.banco();
        const QVariantMap fiscal{{"CFOP_ECF", "5102"}, {"Cod_NCM", "10063021"}, {"Origem", "0"},
                                 {"CST", "00"},        {"BC_ICMS", 100.0},      {"Aliquota_ICMS", 18.0},
                                 {"CST_PIS", "01"},    {"BC_PIS", 100.0},       {"Aliquota_PIS", 1.65},
                                 {"CST_Cofins", "01"}, {"BC_Cofins", 100.0},    {"Aliquota_Cofins", 7.6}};
        produtoVenda(db, 1, QStringLiteral("ARROZ"), QStringLiteral("01"), fiscal);
        executaSql(db, "INSERT INTO Tb_ECF (ID_ECF, Serie_IF, nNFCe, nCOO) VALUES (1, ?, 1, 0)", {g.NumeroSerieECF});
        executaSql(db, "INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Tipo_Emissao) VALUES (1, 0)");
        tela.vendaVisivel = [] { return true; };
        tela.subTotalVenda = [this] { return subtotal; };
        a.ctx.driverECF = &tela;
    }
    void TearDown() override { nfce::DefineImpressoraDanfce(nullptr); }

    qint64 proximoNumero() {
        QSqlQuery q(a.pasta.banco());
        return q.exec("SELECT nNFCe FROM Tb_ECF") && q.next() ? q.value(0).toLongLong() : -1;
    }

    // The forced answers for the next close, each line served once. A line the simulator has
    // already served would count as used: a repeated one gets its count written differently.
    void forca(const RespostaRodagem& r, qint64 numero) {
        QStringList regras;
        auto regra = [&](const char* servico, const char* acao) {
            if (!*acao)
                return;
            QString linha = QStringLiteral("%1 %2 %3 ").arg(QLatin1String(servico)).arg(numero).arg(QLatin1String(acao));
            const int vez = m_linhas[linha]++;
            regras << linha + QString(vez, u'0') + QLatin1Char('1');
        };
        regra("NFeAutorizacao4", r.autorizacao);
        regra("NFeRetAutorizacao4", r.retorno);
        regra("NFeConsultaProtocolo4", r.consulta);
        sim.forcar(regras.join(u'\n'));
    }

    QHash<QString, int> m_linhas;
};

// A fresh folder's first notes, numbers 1, 2 and 3: each receipt row and its payment row carry
// their note's number as the receipt's document number, in the counters' stored form.
TEST_F(RodagemNFCe, ReceiptsCarryTheirNotesNumbers) {
    EstadoGlobal& g = a.g;
    // Every answer comes: limits only a hang reaches.
    Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "60000");
    Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoConexaoMs", "60000");
    NFCe::Carrega_Config_Componente(a.ctx);
    g.ComponenteNFCe->PastaEsquemas = kEsquemasRodagem;
    const QSqlDatabase db = a.pasta.banco();
    executaSql(db, "UPDATE Tb_ECF SET nNFCe = 0, nCOO = 0");
    for (int venda = 1; venda <= 3; ++venda) {
        SCOPED_TRACE(venda);
        // The screen's fresh start (IniciaCupomTela): nothing paid, no receipt open.
        g.ValorPago = Dinheiro();
        g.SubTotalCupom = Dinheiro();
        g.CupomAberto = false;
        g.NumeroItem = QStringLiteral("0");
        subtotal = QStringLiteral("0,00");
        ASSERT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "1,000", "2,00", "2,00", "01", "0"), "OK")
            << a.msg.textos().join(" | ").toStdString();
        subtotal = QStringLiteral("2,00");
        ASSERT_EQ(CI::Finalizadora(a.ctx, "2,00", "01", true).toString(), "OK") << a.msg.textos().join(" | ").toStdString();
        g.ValorPago = Dinheiro::centavos(200);
        g.SubTotalCupom = Dinheiro::centavos(200);
        g.PagamentosCupom = {QStringLiteral("01|2,00|Dinheiro")};
        g.QtdPagamentosCupom = 1;
        g.OperacaoAceitaECF = 1;
        ASSERT_EQ(CI::FechaCupom(a.ctx, false), "OK") << a.msg.textos().join(" | ").toStdString();
        g.ValorPago = Dinheiro();
        g.PagamentosCupom.clear();
        g.QtdPagamentosCupom = 0;
    }
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT c.COO, f.COO, substr(c.Chave_NFCe, 26, 9), c.Protocolo IS NOT NULL "
                                           "FROM Tb_Cupom c JOIN Tb_FinalizadoraXCupom f ON f.CCF = c.CCF "
                                           "ORDER BY c.Cod_Cupom"))
                  .join(u' ')
                  .toStdString(),
              "000001|1|000000001|1 000002|2|000000002|1 000003|3|000000003|1");
}

TEST_F(RodagemNFCe, HundredsOfSalesUnderRandomAnswersGiveOneAuthorisedNotePerSale) {
    LUMIVO_EXIGE_SERVIDOR();
    EstadoGlobal& g = a.g;
    constexpr int kVendas = 200;
    constexpr int kTentativas = 2; // closes tried before the cashier cancels the sale
    QRandomGenerator aleatorio(20261217);
    int fechadas = 0, canceladas = 0, fechamentos = 0, regrasEscritas = 0;
    QSet<QString> chavesFechadas;
    QStringList regras;
    const int nRespostas = static_cast<int>(std::size(kRespostasRodagem));
    // The sale-cancel key as the screen runs it; the copy to a server is not part of this road.
    RotinasVenda rotinas = RotinasVenda::padrao();
    rotinas.Cancela_Venda_NFCe = [](Contexto& c) { return NFCe::Cancela_Venda_NFCe(c, [](Contexto&) {}); };
    for (int venda = 1; venda <= kVendas; ++venda) {
        SCOPED_TRACE(venda);
        // Each sale's quantity is its own: the note's total tells which sale it is.
        const QString quantidade = QStringLiteral("%1,000").arg(venda);
        const QString total = QStringLiteral("%1,00").arg(venda * 2);
        // The screen's fresh start (IniciaCupomTela): nothing paid, no receipt open.
        g.ValorPago = Dinheiro();
        g.SubTotalCupom = Dinheiro();
        g.CupomAberto = false;
        g.NumeroItem = QStringLiteral("0");
        subtotal = QStringLiteral("0,00");
        ASSERT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", quantidade, "2,00", total, "01", "0"), "OK")
            << a.msg.textos().join(" | ").toStdString();
        subtotal = total;
        bool fechou = false;
        for (int tentativa = 0; tentativa < kTentativas && !fechou; ++tentativa) {
            if (g.ValorPago.zero()) {
                ASSERT_EQ(CI::Finalizadora(a.ctx, total, "01", true).toString(), "OK")
                    << a.msg.textos().join(" | ").toStdString();
                g.ValorPago = Dinheiro::centavos(venda * 200);
                g.SubTotalCupom = Dinheiro::centavos(venda * 200);
                // As the sale screen's payment box lists it.
                g.PagamentosCupom = {QStringLiteral("01|%1|Dinheiro").arg(total)};
                g.QtdPagamentosCupom = 1;
            }
            const RespostaRodagem& r = kRespostasRodagem[aleatorio.bounded(nRespostas)];
            forca(r, proximoNumero());
            regrasEscritas += (*r.autorizacao ? 1 : 0) + (*r.retorno ? 1 : 0) + (*r.consulta ? 1 : 0);
            g.OperacaoAceitaECF = 1;
            ++fechamentos;
            fechou = CI::FechaCupom(a.ctx, false) == QLatin1String("OK");
        }
        if (!fechou && aleatorio.bounded(2) == 0) {
            // The cashier cancels while the authority is silent: a key without answer waits aside.
            const QString linha = QStringLiteral("NFeConsultaProtocolo4 * queda ");
            regras << linha + QString(m_linhas[linha]++, u'0') + QLatin1Char('1');
            sim.forcar(regras.last());
            ++regrasEscritas;
        } else {
            sim.forcar(QString());
        }
        if (fechou) {
            ++fechadas;
            chavesFechadas.insert(g.ChaveNFCe.trimmed());
        } else {
            // The cashier gives up: the sale-cancel key.
            ++canceladas;
            ASSERT_EQ(CI::CancelaCupomAtual(a.ctx, rotinas), "OK") << a.msg.textos().join(" | ").toStdString();
            // Found issued after all: it stays as an issued sale.
            QSqlQuery q(a.pasta.banco());
            ASSERT_TRUE(q.exec("SELECT Chave_NFCe FROM Tb_Cupom WHERE Protocolo IS NOT NULL AND Chave_NFCe IS NOT NULL"));
            while (q.next())
                if (!chavesFechadas.contains(q.value(0).toString().trimmed())) {
                    chavesFechadas.insert(q.value(0).toString().trimmed());
                    ++fechadas;
                    --canceladas;
                }
        }
        g.ValorPago = Dinheiro();
        g.PagamentosCupom.clear();
        g.QtdPagamentosCupom = 0;
        a.msg.caixas.clear();
    }

    // The supervisor's batch settles the keys set aside: one found authorised gets its own row on
    // the server, to be cancelled from the query window.
    sim.forcar(QString());
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    g.ServidorBD = servidor.config();
    (void)NFCe::Consulta_Pendentes(a.ctx);
    QHash<QString, int> linhasServidor;
    {
        QSqlQuery qs(servidor.banco());
        ASSERT_TRUE(qs.exec("SELECT Chave_NFCe FROM Tb_Cupom"));
        while (qs.next())
            ++linhasServidor[qs.value(0).toString().trimmed()];
    }

    // The simulator's record: every note it authorised, and which sale each was (by its total).
    QHash<QString, QString> totalDaChave;
    for (const QString& arquivo : sim.arquivosPedidos())
        if (arquivo.endsWith(QLatin1String("NFeAutorizacao4.xml"))) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray dados = SimuladorSefaz::dados(f.readAll());
            totalDaChave.insert(chavePedidoRodagem(dados), tagPedidoRodagem(dados, "vNF"));
        }
    QSet<QString> autorizadas;
    QHash<QString, QStringList> notasDaVenda;
    for (const QString& linha : sim.notas()) {
        const QStringList c = linha.split(u' ');
        if (c.size() == 2 && (c[1] == u"100" || c[1] == u"150")) {
            EXPECT_FALSE(autorizadas.contains(c[0])) << c[0].toStdString();
            autorizadas.insert(c[0]);
            notasDaVenda[totalDaChave.value(c[0])] << c[0];
        }
    }
    // The file's issued sales and the keys set aside.
    QHash<QString, int> vendasDaChave;
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec("SELECT Chave_NFCe, Protocolo, Ocorrencia FROM Tb_Cupom"));
    int naoEmitidas = 0;
    while (q.next()) {
        const QString chave = q.value(0).toString().trimmed();
        if (q.value(1).toString().trimmed().isEmpty()) {
            ++naoEmitidas;
            continue;
        }
        EXPECT_EQ(q.value(2).toString(), NFCe::OcorrenciaAutorizada);
        ++vendasDaChave[chave];
    }
    QHash<QString, QString> pendentes; // key -> flag
    ASSERT_TRUE(q.exec("SELECT Chave_NFCe, Situacao FROM Tb_NFCePendente"));
    while (q.next())
        pendentes.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    for (auto it = pendentes.cbegin(); it != pendentes.cend(); ++it)
        EXPECT_EQ(it.value(), autorizadas.contains(it.key()) ? "CANCELAR" : "INUTILIZAR") << it.key().toStdString();

    // Every authorised note is exactly one sale on the file, or the server's row of a key set
    // aside (its sale was cancelled: the supervisor cancels the note from the query window).
    int duplicadas = 0;
    for (const QString& chave : std::as_const(autorizadas)) {
        const int vendas = vendasDaChave.value(chave);
        const int noServidor = linhasServidor.value(chave);
        EXPECT_EQ(vendas + noServidor, 1) << chave.toStdString();
        EXPECT_EQ(noServidor, pendentes.value(chave) == QLatin1String("CANCELAR") ? 1 : 0) << chave.toStdString();
    }
    EXPECT_EQ(linhasServidor.size(), static_cast<qsizetype>(std::count(pendentes.cbegin(), pendentes.cend(),
                                                                        QStringLiteral("CANCELAR"))));
    // No sale has two authorised notes, and the file holds no note the authority did not authorise.
    for (auto it = notasDaVenda.cbegin(); it != notasDaVenda.cend(); ++it)
        if (it.value().size() > 1) {
            ++duplicadas;
            ADD_FAILURE() << "venda de total " << it.key().toStdString() << ": " << it.value().join(' ').toStdString();
        }
    for (auto it = vendasDaChave.cbegin(); it != vendasDaChave.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        EXPECT_TRUE(autorizadas.contains(it.key())) << it.key().toStdString();
    }
    // Every sale the close took is authorised.
    for (const QString& chave : std::as_const(chavesFechadas))
        EXPECT_TRUE(autorizadas.contains(chave) && vendasDaChave.value(chave) == 1) << chave.toStdString();
    EXPECT_EQ(fechadas + canceladas, kVendas);
    EXPECT_EQ(naoEmitidas, 0); // a cancelled sale leaves no row behind
    const int forcadas = static_cast<int>(sim.forcadas().size());
    EXPECT_GT(forcadas, kVendas / 2);
    const QString contagem = QStringLiteral("vendas=%1 fechamentos=%2 fechadas=%3 canceladas=%4 respostas_forcadas=%5 "
                                            "(regras %6) autorizadas=%7 pendentes=%8 (a cancelar %10) duplicadas=%9")
                                 .arg(kVendas)
                                 .arg(fechamentos)
                                 .arg(fechadas)
                                 .arg(canceladas)
                                 .arg(forcadas)
                                 .arg(regrasEscritas)
                                 .arg(autorizadas.size())
                                 .arg(pendentes.size())
                                 .arg(duplicadas)
                                 .arg(linhasServidor.size());
    RecordProperty("contagem", contagem.toStdString());
    std::printf("Rodagem NFC-e: %s\n", qPrintable(contagem));
}

} // namespace
