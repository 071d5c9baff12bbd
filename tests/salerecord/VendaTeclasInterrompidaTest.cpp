// The sale road from the keys killed (SIGKILL) at random instants of a chosen phase: in an item,
// in the payment, in the close or in the change window. Each run is killed a few milliseconds
// after the program said it reached that phase, not after a fixed time, so that a loaded machine
// moves the kills but not which phases they fall in. After each kill the local file holds every item the
// screen showed, no receipt is half closed, and each closed receipt reaches the server once, by
// the close's own copy or by the next copy. The next start puts the sale in progress back on
// the screen with exactly the items the file accepted; on the printer stand-in the printer's
// receipt then holds the same items, and a receipt whose closing the printer had begun is
// cancelled.
#include "Persistencia.h"
#include "support/Caminhos.h"
#include "salerecord/ReplicacaoTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// What the screen showed, by receipt (CCF).
struct Saida {
    QSet<QPair<qint64, int>> itens; // CCF, item number
    QSet<qint64> pagos, fechados;
};

class VendaTeclasInterrompida : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor.emplace();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        terminal.emplace(servidor->config());
        terminal->a.g.TecnologiaECF = QString::fromLatin1(GetParam());
        ASSERT_TRUE(impressora.isValid());
        ASSERT_TRUE(
            QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QStringLiteral("libBemaFI32.so")),
                        impressora.filePath(QStringLiteral("libBemaFI32.so"))));
        QFile ini(impressora.filePath(QStringLiteral("BemaFI32-ecf.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Identificacao]\nNumeroSerie=SERIE0000000000001\n[FormasPagamento]\nForma1=Dinheiro\n");
        ini.close();
        const QSqlDatabase db = pasta().banco();
        for (int c = 7001; c <= 7005; ++c) {
            produtoVenda(db, c, QStringLiteral("PRODUTO %1").arg(c), QStringLiteral("01"),
                         {{QStringLiteral("CFOP_ECF"), QStringLiteral("5102")},
                          {QStringLiteral("ABREVIACAO"), QStringLiteral("PRODUTO %1").arg(c)}});
            executaSql(db, QStringLiteral("UPDATE PRODUTOS SET PRECO = 1, UN = 'UN' WHERE CODIGO = ?"), {c});
        }
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
        Banco::fechar(pasta().local());
    }

    PastaDados& pasta() { return terminal->a.pasta; }

    bool nfce() const { return QString::fromLatin1(GetParam()) == QLatin1String("NFC-e"); }

    // Where a run is killed: `atrasoMs` after the program printed its `vezes`-th line `palavra`.
    struct PontoDeKill {
        QByteArray palavra;
        int vezes = 1;
        int atrasoMs = 0;
    };

    // One run of the selling program, killed at `ponto` if still running; true if killed.
    bool roda(const PontoDeKill& ponto, Saida& saida) {
        const ServidorConfig& s = servidor->config();
        // The receipt the printer holds open after the last kill (none on NFC-e).
        std::optional<ecfvirtual::Cupom> naImpressora;
        if (!nfce()) {
            if (const auto m = ecfvirtual::lerMemoria(impressora.filePath(QStringLiteral("BemaFI32.mem")));
                m && m->cupom.estado != ecfvirtual::EstadoCupom::Fechado)
                naImpressora = m->cupom;
        }
        // What a fresh start must put back on the screen: the live items of the sale in progress
        // (on the printer, of the receipt it holds open).
        QSet<QPair<qint64, int>> emAndamento;
        if (nfce() || naImpressora) {
            for (const QVariantMap& i : linhasVenda(
                     pasta().banco(),
                     QStringLiteral("SELECT i.CCF, i.Id_Item FROM Tb_ItemXCupom i JOIN Tb_Cupom c ON c.Cod_Cupom "
                                    "= i.Cod_Cupom "
                                    "WHERE i.Status = 0 AND c.Status = 0 AND COALESCE(c.Protocolo, '') = ''") +
                         (nfce() ? QString()
                                 : QStringLiteral(" AND c.Valor_Liquido IS NULL AND c.CCF = %1").arg(naImpressora->ccf))))
                emAndamento.insert({i["CCF"].toLongLong(), i["ID_ITEM"].toInt()});
        }
        Banco::fechar(pasta().local());
        struct {
            bool pronto = false; // the start (and its resumption) was over before the kill
            qint64 ccf = 0;
            QSet<QPair<qint64, int>> itens;
            QSet<QPair<qint64, int>> impressora; // the printer's open receipt after the start
            bool cancelado = false;
        } retomada;
        const QSet<QPair<qint64, int>> mostradosAntes = saida.itens;
        QProcess p;
        p.start(::lumivo::teste::pastaPares() + QStringLiteral("/venda_teclas_interrompida"),
                {QString::fromLatin1(GetParam()), pasta().caminho(), impressora.path(), s.host,
                 QString::number(s.porta), s.usuario, s.banco});
        EXPECT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
        // The program flushes each line as it happens. A run that never reaches its point in two
        // minutes is hung: it is killed there and the checks below say what it had done.
        QByteArray texto;
        QDeadlineTimer limite(120000);
        for (int vistos = 0; p.state() == QProcess::Running && !limite.hasExpired();) {
            p.waitForReadyRead(100);
            const QByteArray novo = p.readAllStandardOutput();
            const qsizetype inicio = texto.lastIndexOf('\n') + 1;
            texto += novo;
            const qsizetype fim = texto.lastIndexOf('\n') + 1;
            if (fim <= inicio)
                continue;
            for (const QByteArray& l : texto.mid(inicio, fim - inicio).split('\n'))
                if (l.split(' ').first() == ponto.palavra)
                    ++vistos;
            if (vistos >= ponto.vezes) {
                QThread::msleep(static_cast<unsigned long>(ponto.atrasoMs));
                break;
            }
        }
        const bool morto = p.state() == QProcess::Running;
        if (morto)
            p.kill();
        EXPECT_TRUE(p.waitForFinished(30000));
        texto += p.readAllStandardOutput();
        EXPECT_FALSE(p.readAllStandardError().contains("RECUSADO")) << texto.right(1500).toStdString();
        bool recuperando = false;
        for (const QByteArray& linha : texto.split('\n')) {
            const QList<QByteArray> c = linha.trimmed().split(' ');
            if (c.size() == 3 && c[0] == "ITEM")
                saida.itens.insert({c[1].toLongLong(), c[2].toInt()});
            else if (c.size() == 2 && c[0] == "PAGO")
                saida.pagos.insert(c[1].toLongLong());
            else if (c.size() == 2 && c[0] == "FECHADO")
                saida.fechados.insert(c[1].toLongLong());
            else if (c.size() == 3 && c[0] == "TELA")
                retomada.itens.insert({c[1].toLongLong(), c[2].toInt()});
            else if (c.size() == 3 && c[0] == "IMPRESSORA")
                retomada.impressora.insert({c[1].toLongLong(), c[2].toInt()});
            else if (c[0] == "PRONTO")
                retomada.pronto = true;
            else if (c.size() == 2 && c[0] == "RETOMADO") {
                retomada.ccf = c[1].toLongLong();
                recuperando = false;
            } else if (c[0] == "RECUPERANDO" || c[0] == "RECUPERADO") {
                recuperando = c[0] == "RECUPERANDO";
                retomada.cancelado = retomada.cancelado || c[0] == "RECUPERADO";
            }
            else if (c[0] == "CAIXA") {
                // A box would have stopped the cashier. Only a receipt the start cannot put back
                // (killed before its first item, or on the printer in its closing) is told and
                // cancelled; the cancellation of one killed before its row was written may say the
                // total found no row.
                EXPECT_TRUE(recuperando &&
                            (linha.trimmed() == "CAIXA Erro ao Gravar Total do Cupom Fiscal!" ||
                             linha.trimmed() == "CAIXA Erro ao Recuperar NFC-e" ||
                             linha.trimmed() == "CAIXA Erro ao Recuperar NFC-e! A mesma será Excluída!"))
                    << linha.toStdString() << "\nafter:\n"
                    << texto.right(1500).toStdString();
            }
        }
        // A sale in progress comes back with exactly the items the file accepted, every one the
        // screen showed before the stop among them. On the printer only a receipt still taking
        // items comes back (one whose closing had begun is cancelled), and the printer then
        // holds the screen's items.
        const bool noFechamento = naImpressora && naImpressora->estado != ecfvirtual::EstadoCupom::Vendendo;
        if (naImpressora && !noFechamento &&
            std::count_if(naImpressora->itens.cbegin(), naImpressora->itens.cend(),
                          [](const ecfvirtual::Item& i) { return !i.cancelado; }) > emAndamento.size())
            ++soNaImpressora;
        if (retomada.pronto) {
            const std::string aqui = "kill at: " + texto.right(600).toStdString();
            if (noFechamento || emAndamento.isEmpty()) {
                EXPECT_EQ(retomada.ccf, 0) << aqui;
                EXPECT_TRUE(retomada.itens.isEmpty()) << aqui;
                if (naImpressora) {
                    EXPECT_TRUE(retomada.cancelado) << aqui;
                }
                if (noFechamento)
                    ++canceladasNoFechamento;
            } else {
                EXPECT_EQ(retomada.itens, emAndamento) << "receipt " << retomada.ccf << "\n" << aqui;
                for (const auto& i : mostradosAntes) {
                    if (i.first == retomada.ccf) {
                        EXPECT_TRUE(retomada.itens.contains(i))
                            << "item " << i.second << " of receipt " << i.first << "\n" << aqui;
                    }
                }
                if (naImpressora) {
                    EXPECT_EQ(retomada.ccf, naImpressora->ccf) << aqui;
                }
                ++retomadas;
            }
            if (!nfce()) {
                EXPECT_EQ(retomada.impressora, retomada.itens) << "the printer's receipt\n" << aqui;
            }
        }
        // Where the kill fell: in an item, after the payment (the close and the change window), or
        // after a close (the next receipt's first item).
        if (morto) {
            QByteArray ultimo;
            for (const QByteArray& l : texto.trimmed().split('\n'))
                ultimo = l.split(' ').first();
            ++fases[ultimo];
        }
        return morto;
    }

    // Closed receipts, here and on the server, are whole (four items of 1,00, one payment,
    // the subtotal of the close); the server holds each receipt once; what the screen showed is kept.
    // A kill between the server's commit and the local removal leaves a receipt in both: the
    // next copy only removes it here.
    void confere(const Saida& saida) {
        const QSqlDatabase db = pasta().banco();
        const QSqlDatabase srv = servidor->banco();
        EXPECT_EQ(linhasVenda(db, QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");

        QSet<QPair<qint64, int>> gravados;
        for (const QVariantMap& i : linhasVenda(db, QStringLiteral("SELECT CCF, Id_Item FROM Tb_ItemXCupom")))
            gravados.insert({i["CCF"].toLongLong(), i["ID_ITEM"].toInt()});
        QSet<qint64> fechadosAqui;
        const auto locais = linhasVenda(
            db, QStringLiteral(
                    "SELECT c.CCF, c.Valor_Liquido, c.SubTotal, "
                    "(SELECT SUM(i.Valor_Liquido) FROM Tb_ItemXCupom i WHERE i.Cod_Cupom = c.Cod_Cupom "
                    " AND i.Status = 0) AS Itens, "
                    "(SELECT COUNT(*) FROM Tb_FinalizadoraXCupom f WHERE f.CCF = c.CCF) AS Pagamentos "
                    "FROM Tb_Cupom c WHERE c.Status = 0 AND c.Valor_Liquido IS NOT NULL"));
        for (const QVariantMap& c : locais) {
            SCOPED_TRACE(c["CCF"].toLongLong());
            fechadosAqui.insert(c["CCF"].toLongLong());
            EXPECT_DOUBLE_EQ(c["VALOR_LIQUIDO"].toDouble(), 4.0);
            EXPECT_DOUBLE_EQ(c["ITENS"].toDouble(), 4.0);
            // The subtotal the close recorded: a printer's at the payment; an NFC-e's once its note
            // is issued, so one killed before its note still has 0.
            if (nfce())
                EXPECT_TRUE(c["SUBTOTAL"].toDouble() == 0 || c["SUBTOTAL"].toDouble() == 4.0) << c["SUBTOTAL"].toDouble();
            else
                EXPECT_DOUBLE_EQ(c["SUBTOTAL"].toDouble(), 4.0);
            EXPECT_EQ(c["PAGAMENTOS"].toInt(), 1);
        }

        EXPECT_TRUE(
            linhasVenda(srv, QStringLiteral("SELECT CCF FROM Tb_Cupom GROUP BY CCF HAVING COUNT(*) > 1"))
                .isEmpty())
            << "a receipt on the server twice";
        QSet<qint64> noServidor;
        for (const QVariantMap& c : linhasVenda(srv, QStringLiteral("SELECT CCF FROM Tb_Cupom")))
            noServidor.insert(c["CCF"].toLongLong());
        const auto fechadosServidor = linhasVenda(
            srv,
            QStringLiteral("SELECT c.CCF, c.Valor_Liquido, "
                           "(SELECT COUNT(*) FROM Tb_ItemXCupom i WHERE i.Cod_Cupom = c.Cod_Cupom) AS Itens "
                           "FROM Tb_Cupom c WHERE c.Status = 0"));
        for (const QVariantMap& c : fechadosServidor) {
            SCOPED_TRACE(c["CCF"].toLongLong());
            EXPECT_DOUBLE_EQ(c["VALOR_LIQUIDO"].toDouble(), 4.0);
            EXPECT_EQ(c["ITENS"].toInt(), 4);
        }

        // Every payment row carries its receipt's key: a resumed sale's payments too.
        const char* const chaves =
            "SELECT f.COO AS PAGO, c.COO AS CUPOM, c.CCF FROM Tb_FinalizadoraXCupom f JOIN Tb_Cupom c "
            "ON TRIM(c.S_Fiscal) = TRIM(f.S_Fiscal) AND c.CCF = f.CCF";
        for (const QSqlDatabase& banco : {db, srv})
            for (const QVariantMap& p : linhasVenda(banco, QString::fromLatin1(chaves))) {
                EXPECT_EQ(p["PAGO"].toLongLong(), p["CUPOM"].toString().trimmed().toLongLong())
                    << "payment of receipt " << p["CCF"].toLongLong();
            }

        for (const auto& item : saida.itens) {
            if (!noServidor.contains(item.first)) {
                EXPECT_TRUE(gravados.contains(item))
                    << "item " << item.second << " of receipt " << item.first;
            }
        }
        for (qint64 ccf : saida.fechados)
            EXPECT_TRUE(fechadosAqui.contains(ccf) || noServidor.contains(ccf)) << "closed receipt " << ccf;
        Banco::fechar(pasta().local());
    }

    std::optional<BancoServidor> servidor;
    std::optional<TerminalReplicacao> terminal; // its data folder is the selling program's
    QTemporaryDir impressora;
    QHash<QByteArray, int> fases; // last line of each killed run -> kills
    int retomadas = 0;            // runs that started by resuming a sale
    int canceladasNoFechamento = 0; // printer receipts killed in their closing, cancelled at the start
    int soNaImpressora = 0; // kills between the printer's sale of an item and its row
};

TEST_P(VendaTeclasInterrompida, CadaItemNaTelaGravadoECadaCupomFechadoNoServidorUmaVez) {
    Saida saida;
    QRandomGenerator aleatorio(20261216);
    // Runs are killed in turn in an item, in a close and after a close, at a random item or
    // receipt and a random few milliseconds after the program said it got there; rounds go on
    // until kills fell in items and in closes, a fresh start resumed a sale, and receipts were
    // closed. A kill between receipts (a window of a few milliseconds) is sought for a while
    // longer, not required.
    const auto essenciais = [this] { return fases.value("ITEM") >= 2 && fases.value("PAGO") >= 2; };
    const auto todasAsFases = [&] { return essenciais() && fases.value("FECHADO") >= 1; };
    for (int rodada = 0; rodada < 40; ++rodada) {
        static const QByteArray kFases[] = {"ITEM", "PAGO", "ITEM", "FECHADO", "PAGO"};
        const QByteArray& fase = kFases[rodada % 5];
        (void)roda({fase, 1 + static_cast<int>(aleatorio.bounded(fase == "ITEM" ? 6 : 2)),
                    static_cast<int>(aleatorio.bounded(30))},
                   saida);
        confere(saida);
        if (HasFailure())
            return;
        if (saida.fechados.size() >= 3 && retomadas >= 1 &&
            ((rodada >= 7 && todasAsFases()) || (rodada >= 15 && essenciais())))
            break;
    }
    EXPECT_TRUE(essenciais()) << "kills in items " << fases.value("ITEM") << ", in the close "
                              << fases.value("PAGO") << ", after a close " << fases.value("FECHADO");
    EXPECT_GE(saida.fechados.size(), 3);
    EXPECT_GE(retomadas, 1) << "no kill left a sale in progress";
    std::printf("resumed %d (%d with an item only on the printer), cancelled in the closing %d\n", retomadas,
                soNaImpressora, canceladasNoFechamento);

    // The next copy takes what a kill left between the close and its copy. An NFC-e receipt
    // killed before its note was issued is a sale in progress: it stays for the resumption.
    terminal->copia();
    Banco::fechar(pasta().local());
    confere(saida);
    const bool nfce = QString::fromLatin1(GetParam()) == QLatin1String("NFC-e");
    EXPECT_TRUE(linhasVenda(pasta().banco(),
                            QStringLiteral("SELECT * FROM Tb_Cupom WHERE Valor_Liquido IS NOT NULL "
                                           "AND Status = 0") +
                                (nfce ? QStringLiteral(" AND COALESCE(Protocolo, '') <> ''") : QString()))
                    .isEmpty());
    Banco::fechar(pasta().local());
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, VendaTeclasInterrompida, ::testing::Values("BEMATECH", "NFC-e"),
                         [](const auto& p) {
                             return std::string(p.param) == "NFC-e" ? std::string("NFCe")
                                                                    : std::string(p.param);
                         });

} // namespace
