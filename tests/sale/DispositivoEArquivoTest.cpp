// The device and the file agree on every technology when a row cannot be written (a trigger of
// the real if.db refuses it, as a full disk would), when a serial printer's counter reading comes
// back short, and when a sale resumed after a stop is paid; and, over the printer technologies,
// every closed receipt reaches the server exactly once however the copies in between end.

#include "TerminalVenda.h"
#include "sale/RecuperaNFCe.h"
#include "salerecord/ReplicacaoTeste.h"

#include <EcfVirtual.h>

#include <QRandomGenerator>

namespace lumivo::teste {
namespace {

bool ehNFCeDispArq(const QString& tecnologia) { return tecnologia == QLatin1String("NFC-e"); }

// The device's open receipt, or its last one.
ecfvirtual::Cupom cupomDoDispositivoDispArq(TerminalVenda& t, const QString& tecnologia) {
    if (tecnologia == QLatin1String("BEMATECH") || tecnologia == QLatin1String("DARUMA")) {
        ecfvirtual::Configuracao cfg;
        cfg.pasta = dynamic_cast<BibliotecaVenda&>(*t.disp).pasta();
        cfg.nome = tecnologia == QLatin1String("BEMATECH") ? QStringLiteral("BemaFI32") : QStringLiteral("Daruma32");
        return ecfvirtual::EcfVirtual(cfg).cupom();
    }
    if (tecnologia == QLatin1String("YANCO")) {
        auto& s = dynamic_cast<SerialVenda<pares::SimuladorYanco>&>(*t.disp).sim();
        const auto trava = s.travar();
        return s.nucleo().cupom();
    }
    auto& s = dynamic_cast<SerialVenda<pares::SimuladorNCR>&>(*t.disp).sim();
    const auto trava = s.travar();
    return s.nucleo().cupom();
}

QSet<int> vivosNoDispositivoDispArq(const ecfvirtual::Cupom& c) {
    QSet<int> r;
    for (const ecfvirtual::Item& i : c.itens)
        if (!i.cancelado)
            r.insert(i.numero);
    return r;
}

QSet<int> vivosNoArquivoDispArq(TerminalVenda& t, const QVariant& cupom) {
    QSet<int> r;
    for (const QVariantMap& i :
         linhasVenda(t.a.pasta.banco(), QStringLiteral("SELECT Id_Item FROM Tb_ItemXCupom WHERE Cod_Cupom = %1 AND Status = 0")
                                            .arg(cupom.toLongLong())))
        r.insert(i["ID_ITEM"].toInt());
    return r;
}

class DispositivoEArquivo : public ::testing::TestWithParam<const char*> {
protected:
    QString tecnologia() const { return QString::fromLatin1(GetParam()); }
};

// The device took the item, its rows were refused: the device takes it off, one box says so,
// and the sale goes on with the device and the file holding the same items under the same
// numbers, to the close.
TEST_P(DispositivoEArquivo, ItemQueOArquivoRecusaSaiDoDispositivo) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    vende(t, 7001);
    ASSERT_EQ(g.QuantidadeItens, 1) << t.a.msg.textos().join(" | ").toStdString();
    executaSql(db, QStringLiteral("CREATE TRIGGER item_disco_cheio BEFORE INSERT ON Tb_ItemXCupom "
                                  "WHEN NEW.Cod_Produto = 7002 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    t.a.msg.caixas.clear();
    vende(t, 7002);
    ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    const QString caixa = t.a.msg.caixas.first().texto;
    EXPECT_TRUE(caixa.startsWith(QLatin1String("Erro ao Gravar Item do Cupom Fiscal!"))) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QLatin1String("disco cheio"))) << caixa.toStdString();
    if (!ehNFCeDispArq(tecnologia())) {
        EXPECT_TRUE(caixa.contains(QLatin1String("O item foi cancelado na impressora"))) << caixa.toStdString();
    }
    vende(t, 7003);
    const QVariant cupom = g.CodigoCupom;
    EXPECT_EQ(linhasVenda(db, QStringLiteral("SELECT Cod_Produto FROM Tb_ItemXCupom ORDER BY Id_Item")).size(), 2);
    if (!ehNFCeDispArq(tecnologia())) {
        const ecfvirtual::Cupom c = cupomDoDispositivoDispArq(t, tecnologia());
        EXPECT_EQ(vivosNoDispositivoDispArq(c), vivosNoArquivoDispArq(t, cupom));
        EXPECT_EQ(c.subtotalItens(), 200);
    }

    t.paga(g.TeclaF1, QStringLiteral("500"));
    const auto fechado =
        linhasVenda(db, QStringLiteral("SELECT Valor_Liquido FROM Tb_Cupom WHERE Cod_Cupom = %1").arg(cupom.toLongLong()));
    ASSERT_EQ(fechado.size(), 1);
    EXPECT_DOUBLE_EQ(fechado[0]["VALOR_LIQUIDO"].toDouble(), 2.0) << t.a.msg.textos().join(" | ").toStdString();
    if (!ehNFCeDispArq(tecnologia())) {
        const ecfvirtual::Cupom c = cupomDoDispositivoDispArq(t, tecnologia());
        EXPECT_EQ(c.estado, ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(c.total(), 200);
    }
}

// The device opened the receipt (Yanco: with its first item), its row was refused: the device's
// receipt is cancelled, one box says so, and the next sale opens a receipt on both.
TEST_P(DispositivoEArquivo, CupomQueOArquivoRecusaECanceladoNoDispositivo) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    executaSql(db, QStringLiteral("CREATE TRIGGER cupom_disco_cheio BEFORE INSERT ON Tb_Cupom "
                                  "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    vende(t, 7001);
    ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    const QString caixa = t.a.msg.caixas.first().texto;
    EXPECT_TRUE(caixa.startsWith(QLatin1String("Erro ao Gravar Cupom Fiscal!"))) << caixa.toStdString();
    if (!ehNFCeDispArq(tecnologia())) {
        EXPECT_TRUE(caixa.contains(QLatin1String("O cupom foi cancelado na impressora"))) << caixa.toStdString();
        EXPECT_NE(cupomDoDispositivoDispArq(t, tecnologia()).estado, ecfvirtual::EstadoCupom::Vendendo);
    }
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_Cupom")), 0);
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_ItemXCupom")), 0);
    EXPECT_FALSE(g.CupomAberto);

    executaSql(db, QStringLiteral("DROP TRIGGER cupom_disco_cheio"));
    t.a.msg.caixas.clear();
    vende(t, 7001);
    vende(t, 7002);
    t.paga(g.TeclaF1, QStringLiteral("500"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    const auto cupons = linhasVenda(db, QStringLiteral("SELECT Valor_Liquido, CCF FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_DOUBLE_EQ(cupons[0]["VALOR_LIQUIDO"].toDouble(), 2.0);
    if (!ehNFCeDispArq(tecnologia())) {
        const ecfvirtual::Cupom c = cupomDoDispositivoDispArq(t, tecnologia());
        EXPECT_EQ(c.estado, ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(c.total(), 200);
        // The cancelled receipt kept its CCF on the device; the row has the next, as printed.
        EXPECT_EQ(c.ccf, 2);
        EXPECT_EQ(cupons[0]["CCF"].toLongLong(), c.ccf);
    }
}

// A sale stopped with two items and resumed at the next start, then paid: every payment row
// carries its receipt's own key (series, CCF and COO), never a COO of 0.
TEST_P(DispositivoEArquivo, PagamentoDaVendaRetomadaComAChaveDoCupom) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    vende(t, 7001);
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();

    // The stop: the program's state and screen are gone.
    t.tela.IniciaCupomTela();
    g.NumeroCOO = QVariant();
    g.ContadorCCF = 0;
    g.CodigoCupom = {};
    g.CupomAberto = false;
    g.CupomIniciado = 0;
    g.NumeroItem = QStringLiteral("1");
    Funcoes_Genericas::RegistraTelaRecuperacao(t.a.ctx, &t.tela);
    const bool retomada = Funcoes_Genericas::RecuperaNFCe(t.a.ctx);
    Funcoes_Genericas::RegistraTelaRecuperacao(t.a.ctx, nullptr);
    ASSERT_TRUE(retomada) << t.a.msg.textos().join(" | ").toStdString();

    t.paga(g.TeclaF1, QStringLiteral("500"));
    const auto pagamentos = t.linhas("SELECT f.COO AS PAGO, c.COO AS CUPOM, c.Valor_Liquido FROM Tb_FinalizadoraXCupom f "
                                     "JOIN Tb_Cupom c ON TRIM(c.S_Fiscal) = TRIM(f.S_Fiscal) AND c.CCF = f.CCF");
    ASSERT_EQ(pagamentos.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    if (!ehNFCeDispArq(tecnologia())) {
        EXPECT_NE(pagamentos[0]["PAGO"].toLongLong(), 0);
    }
    EXPECT_EQ(pagamentos[0]["PAGO"].toLongLong(), pagamentos[0]["CUPOM"].toString().trimmed().toLongLong());
    EXPECT_DOUBLE_EQ(pagamentos[0]["VALOR_LIQUIDO"].toDouble(), 2.0);
}

// The device took a payment whose row the file refused; the retry records it as the device took
// it, and the screen shows that amount, not the one typed for the retry.
TEST_P(DispositivoEArquivo, PagamentoRetomadoMostraOValorGravado) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    vende(t, 7001);
    vende(t, 7002);
    ASSERT_EQ(g.QuantidadeItens, 2) << t.a.msg.textos().join(" | ").toStdString();
    executaSql(db, QStringLiteral("CREATE TRIGGER pagamento_disco_cheio BEFORE INSERT ON Tb_FinalizadoraXCupom "
                                  "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    t.paga(g.TeclaF1, QStringLiteral("50"));
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    EXPECT_TRUE(g.ValorPago.zero());
    executaSql(db, QStringLiteral("DROP TRIGGER pagamento_disco_cheio"));
    t.a.msg.caixas.clear();
    t.paga(g.TeclaF1, QStringLiteral("30"));
    EXPECT_EQ(g.ValorPago, Dinheiro::centavos(50)) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(t.cupomTela().last().endsWith(QStringLiteral("0,50"))) << t.cupomTela().last().toStdString();
    const auto linhas = t.linhas("SELECT Valor FROM Tb_FinalizadoraXCupom");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_DOUBLE_EQ(linhas[0]["VALOR"].toDouble(), 0.5);
    if (!ehNFCeDispArq(tecnologia())) {
        EXPECT_EQ(cupomDoDispositivoDispArq(t, tecnologia()).pago(), 50);
    }
}

// The retry is of another form: the payment the device took is recorded and shown, the closing
// it began is not begun again, and the new form is sent and closes the sale.
TEST_P(DispositivoEArquivo, PagamentoRetomadoComOutraFormaFechaOCupom) {
    TerminalVenda t(GetParam(), dispositivo(tecnologia()));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    vende(t, 7001);
    vende(t, 7002);
    executaSql(db, QStringLiteral("CREATE TRIGGER pagamento_disco_cheio BEFORE INSERT ON Tb_FinalizadoraXCupom "
                                  "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    t.paga(g.TeclaF1, QStringLiteral("50"));
    ASSERT_FALSE(t.a.msg.caixas.isEmpty());
    executaSql(db, QStringLiteral("DROP TRIGGER pagamento_disco_cheio"));
    t.a.msg.caixas.clear();
    const QVariant cupom = g.CodigoCupom;
    t.paga(g.TeclaF2, QStringLiteral("150"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(t.eventos.contains(QStringLiteral("FechaCupom"))) << t.eventos.join(" | ").toStdString();
    const auto linhas = t.linhas("SELECT Finalizadora, Valor FROM Tb_FinalizadoraXCupom ORDER BY ID");
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_DOUBLE_EQ(linhas[0]["VALOR"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(linhas[1]["VALOR"].toDouble(), 1.5);
    EXPECT_NE(linhas[0]["FINALIZADORA"], linhas[1]["FINALIZADORA"]);
    EXPECT_FALSE(g.CupomAberto) << t.eventos.join(" | ").toStdString();
    const auto fechado =
        linhasVenda(db, QStringLiteral("SELECT Valor_Liquido FROM Tb_Cupom WHERE Cod_Cupom = %1").arg(cupom.toLongLong()));
    ASSERT_EQ(fechado.size(), 1);
    EXPECT_DOUBLE_EQ(fechado[0]["VALOR_LIQUIDO"].toDouble(), 2.0);
    if (!ehNFCeDispArq(tecnologia())) {
        const ecfvirtual::Cupom c = cupomDoDispositivoDispArq(t, tecnologia());
        EXPECT_EQ(c.estado, ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(c.pago(), 200);
    }
}

// The retry's new form is refused by the library printer after the earlier payment got its row:
// the screen counts that payment, as the file and the device do, and the next try closes.
class OutraFormaRecusada : public ::testing::TestWithParam<const char*> {};

TEST_P(OutraFormaRecusada, PagamentoGravadoAparecePagoNaTela) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    vende(t, 7001);
    vende(t, 7002);
    executaSql(db, QStringLiteral("CREATE TRIGGER pagamento_disco_cheio BEFORE INSERT ON Tb_FinalizadoraXCupom "
                                  "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    t.paga(g.TeclaF1, QStringLiteral("50"));
    executaSql(db, QStringLiteral("DROP TRIGGER pagamento_disco_cheio"));
    ecfvirtual::Configuracao cfg;
    cfg.pasta = dynamic_cast<BibliotecaVenda&>(*t.disp).pasta();
    cfg.nome = tecnologia == QLatin1String("BEMATECH") ? QStringLiteral("BemaFI32") : QStringLiteral("Daruma32");
    QFile ini(ecfvirtual::EcfVirtual(cfg).arquivoConfiguracao());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(tecnologia == QLatin1String("BEMATECH") ? "[Falhas]\nBematech_FI_EfetuaFormaPagamento=0,1\n"
                                                      : "[Falhas]\nDaruma_FI_EfetuaFormaPagamento=0,1\n");
    ini.close();
    t.a.msg.caixas.clear();
    t.paga(g.TeclaF2, QStringLiteral("150"));
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Erro ao efetuar forma de pagamento."});
    EXPECT_EQ(g.ValorPago, Dinheiro::centavos(50));
    EXPECT_TRUE(t.cupomTela().last().endsWith(QStringLiteral("0,50"))) << t.cupomTela().last().toStdString();
    EXPECT_EQ(t.linhas("SELECT Valor FROM Tb_FinalizadoraXCupom").size(), 1);

    t.a.msg.caixas.clear();
    t.paga(g.TeclaF2, QStringLiteral("150"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_FALSE(g.CupomAberto);
    EXPECT_EQ(cupomDoDispositivoDispArq(t, tecnologia).pago(), 200);
}

INSTANTIATE_TEST_SUITE_P(Bibliotecas, OutraFormaRecusada, ::testing::Values("BEMATECH", "DARUMA"));

INSTANTIATE_TEST_SUITE_P(Tecnologias, DispositivoEArquivo,
                         ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"), [](const auto& p) {
                             return std::string(p.param) == "NFC-e" ? std::string("NFCe") : std::string(p.param);
                         });

// A counter reading that comes back short at the opening (Yanco: the parameter block; NCR: the
// status "30"): the opening is refused with the printer's reason, nothing is recorded, the
// device's receipt is cancelled, and the next sale has a row of its own under the device's COO.
class LeituraCurta : public ::testing::TestWithParam<const char*> {};

TEST_P(LeituraCurta, AberturaRecusadaSemLinhaECupomCancelado) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    const QSqlDatabase db = t.a.pasta.banco();
    // An earlier receipt in the file: the new one must not take its counter.
    vende(t, 7003);
    t.paga(g.TeclaF1, QStringLiteral("100"));
    ASSERT_EQ(contaLinhas(db, QStringLiteral("Tb_Cupom")), 1) << t.a.msg.textos().join(" | ").toStdString();
    t.a.msg.caixas.clear();

    const bool yanco = tecnologia == QLatin1String("YANCO");
    auto curta = [yanco](const QByteArray& comando) -> std::optional<QByteArray> {
        if (yanco && comando.startsWith("2E"))
            return QByteArray("-0000-0000");
        if (!yanco && comando.startsWith("30"))
            return QByteArray(1, char(61));
        return std::nullopt;
    };
    if (yanco)
        dynamic_cast<SerialVenda<pares::SimuladorYanco>&>(*t.disp).sim().roteiro = curta;
    else
        dynamic_cast<SerialVenda<pares::SimuladorNCR>&>(*t.disp).sim().roteiro = curta;
    vende(t, 7001);
    ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    const QString caixa = t.a.msg.caixas.first().texto;
    EXPECT_TRUE(caixa.startsWith(QLatin1String("Erro ao Gravar Cupom Fiscal!"))) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QLatin1String("O cupom foi cancelado na impressora"))) << caixa.toStdString();
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_Cupom")), 1) << "nothing recorded";
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_ItemXCupom")), 1);
    const ecfvirtual::Cupom cancelado = cupomDoDispositivoDispArq(t, tecnologia);
    EXPECT_NE(cancelado.estado, ecfvirtual::EstadoCupom::Vendendo);

    if (yanco)
        dynamic_cast<SerialVenda<pares::SimuladorYanco>&>(*t.disp).sim().roteiro = nullptr;
    else
        dynamic_cast<SerialVenda<pares::SimuladorNCR>&>(*t.disp).sim().roteiro = nullptr;
    t.a.msg.caixas.clear();
    vende(t, 7001);
    t.paga(g.TeclaF1, QStringLiteral("100"));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    const auto cupons = t.linhas("SELECT COO, CCF FROM Tb_Cupom ORDER BY Cod_Cupom");
    ASSERT_EQ(cupons.size(), 2);
    EXPECT_NE(cupons[0]["CCF"].toLongLong(), cupons[1]["CCF"].toLongLong());
    EXPECT_EQ(cupons[1]["COO"].toString().toLongLong(), cupomDoDispositivoDispArq(t, tecnologia).coo);
    // Yanco counts the receipt whose COO it could not read: the new row has the printed CCF.
    if (yanco) {
        EXPECT_EQ(cupons[1]["CCF"].toLongLong(), cupomDoDispositivoDispArq(t, tecnologia).ccf);
    }
    EXPECT_EQ(t.linhas("SELECT * FROM Tb_ItemXCupom").size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Seriais, LeituraCurta, ::testing::Values("YANCO", "NCR"));

// Over the printer technologies: sales closed one after another while the copies in between
// find the server away or stop at a random step. At the end every closed receipt is on the
// server exactly once, whole, and none is left in the file.
class CopiaDeCadaCupom : public ::testing::TestWithParam<const char*> {};

struct InterrompeCopiaDispArq {};

TEST_P(CopiaDeCadaCupom, CadaCupomFechadoChegaAoServidorUmaVez) {
    LUMIVO_EXIGE_SERVIDOR();
    const QString tecnologia = QString::fromLatin1(GetParam());
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    SondaFixa sonda;
    QRandomGenerator aleatorio(20261217);
    // The close's own copy finds the server away one time in two.
    int fora = 0;
    t.sincroniza = [&](Contexto& ctx) {
        const bool ausente = aleatorio.bounded(2) == 0;
        fora += ausente ? 1 : 0;
        sonda.status = ausente ? Mod_ICMP::IP_REQ_TIMED_OUT : Mod_ICMP::IP_SUCCESS;
        Sintegra::Sincroniza_Rede(ctx, sonda);
    };
    const char* const etapas[] = {"cupom", "item", "pagamento", "estoque", "confirma-servidor", "servidor-confirmado",
                                  "local-confirmado"};
    constexpr int Vendas = 40;
    int interrompidas = 0;
    QSet<qint64> fechados;
    for (int v = 0; v < Vendas; ++v) {
        const int itens = 1 + static_cast<int>(aleatorio.bounded(3));
        for (int i = 0; i < itens; ++i)
            vende(t, 7001 + i);
        const qint64 ccf = static_cast<qint64>(g.ContadorCCF);
        t.paga(g.TeclaF1, QStringLiteral("500"));
        ASSERT_TRUE(t.a.msg.caixas.isEmpty()) << "sale " << v << ": " << t.a.msg.textos().join(" | ").toStdString();
        ASSERT_FALSE(fechados.contains(ccf)) << "two receipts under CCF " << ccf;
        fechados.insert(ccf);
        // Now and then a copy of its own, stopped at a random step.
        if (aleatorio.bounded(3) == 0) {
            const QString onde = QString::fromLatin1(etapas[aleatorio.bounded(int(std::size(etapas)))]);
            Sintegra::defineGanchoReplicacao([&](const QString& etapa) {
                if (etapa == onde)
                    throw InterrompeCopiaDispArq{};
            });
            sonda.status = Mod_ICMP::IP_SUCCESS;
            try {
                Sintegra::Sincroniza_Rede(t.a.ctx, sonda);
            } catch (const InterrompeCopiaDispArq&) {
                ++interrompidas;
            }
            Sintegra::defineGanchoReplicacao({});
        }
    }
    sonda.status = Mod_ICMP::IP_SUCCESS;
    Sintegra::Sincroniza_Rede(t.a.ctx, sonda);

    const QSqlDatabase s = servidor.banco();
    QSet<qint64> noServidor;
    for (const QVariantMap& c : linhasVenda(
             s, QStringLiteral("SELECT c.CCF, c.COO, c.Valor_Liquido, "
                               "(SELECT COUNT(*) FROM Tb_ItemXCupom i WHERE i.Cod_Cupom = c.Cod_Cupom) AS Itens, "
                               "(SELECT SUM(i.Valor_Liquido) FROM Tb_ItemXCupom i WHERE i.Cod_Cupom = c.Cod_Cupom) AS Soma, "
                               "(SELECT COUNT(*) FROM Tb_FinalizadoraXCupom f WHERE f.CCF = c.CCF AND f.S_Fiscal = "
                               "c.S_Fiscal) AS Pagamentos FROM Tb_Cupom c"))) {
        const qint64 ccf = c["CCF"].toLongLong();
        SCOPED_TRACE(ccf);
        EXPECT_FALSE(noServidor.contains(ccf)) << "on the server twice";
        noServidor.insert(ccf);
        EXPECT_GE(c["ITENS"].toInt(), 1);
        EXPECT_NEAR(c["VALOR_LIQUIDO"].toDouble(), c["SOMA"].toDouble(), 1e-9);
        EXPECT_EQ(c["PAGAMENTOS"].toInt(), 1);
    }
    EXPECT_EQ(noServidor, fechados);
    EXPECT_EQ(contaLinhas(t.a.pasta.banco(), QStringLiteral("Tb_Cupom")), 0) << "everything closed left the file";
    std::printf("%s: %d sales, %d copies found the server away, %d copies stopped midway, %d receipts on the "
                "server, none twice\n",
                GetParam(), Vendas, fora, interrompidas, int(noServidor.size()));
}

INSTANTIATE_TEST_SUITE_P(Impressoras, CopiaDeCadaCupom, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR"));

} // namespace
} // namespace lumivo::teste
