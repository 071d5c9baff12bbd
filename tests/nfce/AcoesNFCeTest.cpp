// The query window's actions on a listed note, against the tax-authority simulator, the real
// PostgreSQL server (the note's row, its items, the stock), the local turn totals and the SMTP
// sink; the window itself is a recording stand-in, the dialogs are hooks.

#include "nfce/AcoesNFCe.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/ConsultasNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/ServicosSefaz.h"
#include "nfce/DanfeNFCe.h"
#include "nfce/NotasSefazTeste.h"
#include "nfce/SumidouroSmtp.h"
#include "nfce/ui/Frm_Consultas_NFCe.h"
#include "nfce/ui/Frm_Danfe_Email.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "support/LinhasBanco.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>

#include <memory>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;

namespace {

// Text expected in Ocorrencia for an authorised note. The tests write it into rows and also
// compare it with what the actions store after the simulator's answer, so it must equal that
// answer to the letter.
const QString kAutorizada = QStringLiteral("Autorizado o uso da NF-e");

// The query window as the actions see it: the listed rows, the label's texts, the searches.
class JanelaTeste : public JanelaConsultaNFCe {
public:
    // Copies taken when a row is selected. They don't follow the server, so a test that needs the
    // state left by an action has to select the row again.
    QVector<NotaSelecionada> notas;
    int atual = 0;
    QStringList rotulos;
    int pesquisas = 0;
    // Column changes the actions asked the grid to show, in call order. They are recorded but not
    // applied to notas: a second click on the same selection still sees the old values.
    QList<std::pair<qint64, QVariantMap>> atualizacoes;

    // An empty list gives a default-built note instead of an index past the end, so "nothing
    // selected" is also a legal state for the actions.
    NotaSelecionada notaAtual() const override {
        return atual < notas.size() ? notas[atual] : NotaSelecionada{};
    }
    QVector<NotaSelecionada> notasListadas() const override { return notas; }
    void atualizaLinha(qint64 codCupom, const QVariantMap& colunas) override {
        atualizacoes.append({codCupom, colunas});
    }
    // Empty texts are kept as well, which is how a test sees that the label was cleared: the list
    // then ends with "".
    void informacao(const QString& texto) override { rotulos << texto; }
    QString textoInformacao() const override { return rotulos.isEmpty() ? QString() : rotulos.last(); }
    void pesquisar() override { ++pesquisas; }
};

// A server row as the window lists it.
NotaSelecionada notaDoServidor(const QSqlDatabase& db, qint64 cod) {
    // Reads straight from the table by column name, so a test selects what the server holds and
    // not what it meant to insert.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM Tb_Cupom WHERE Cod_Cupom = ?"));
    q.addBindValue(cod);
    // next() both checks that the row exists and positions the query on it. This is an EXPECT
    // because a fatal gtest assertion can't be used in a function that returns a value; the row
    // number is printed on failure.
    EXPECT_TRUE(q.exec() && q.next()) << cod;
    auto texto = [&](const char* c) {
        return q.value(QLatin1String(c)).isNull() ? QString() : q.value(QLatin1String(c)).toString();
    };
    NotaSelecionada n;
    n.valida = true;
    n.Cod_Cupom = cod;
    n.CX = texto("CX");
    n.S_Fiscal = texto("S_Fiscal");
    n.COO = texto("COO");
    n.CCF = texto("CCF");
    n.Data = q.value(QStringLiteral("Data")).toDate();
    n.Chave_NFCe = texto("Chave_NFCe");
    // A NULL protocol leaves the member at its default, keeping "no protocol" apart from a
    // protocol that is an empty text. Contingency notes depend on this, as their row is inserted
    // with NULL.
    if (!q.value(QStringLiteral("Protocolo")).isNull())
        n.Protocolo = texto("Protocolo");
    n.Ocorrencia = texto("Ocorrencia");
    n.Protocolo_Cancelamento = texto("Protocolo_Cancelamento");
    n.Data_Cancelamento = texto("Data_Cancelamento");
    n.Recibo = texto("Recibo");
    n.Valor_Liquido = Dinheiro::deVariant(q.value(QStringLiteral("Valor_Liquido")));
    n.Valor_Total_NFCe = Dinheiro::deVariant(q.value(QStringLiteral("Valor_Total_NFCe")));
    n.Nome = texto("Nome");
    n.eMail_Danfe = texto("Email_Danfe");
    n.Status = q.value(QStringLiteral("Status")).toInt();
    return n;
}

// Joins the authority simulator, the server database and the local turn database around one
// AcoesNFCe object. A test inserts a row, selects it, queues the answers to the boxes, clicks an
// action with the recording window, then compares boxes, label texts, both databases and the
// requests the simulator received. Answers must be queued before the click, because the boxes are
// answered inside that call.
class AcoesNFCeTeste : public NotasSefazTeste {
protected:
    std::unique_ptr<BancoServidor> servidor;
    std::unique_ptr<AcoesNFCe> acoes;
    JanelaTeste janela;
    // Handed to AcoesNFCe by criaAcoes(); a test that replaces a hook calls criaAcoes() again so
    // that the actions are built with it.
    DialogosAcoesNFCe dialogos;
    // Names of the rights for which the login hook was called, in order. Tests that make several
    // attempts clear it between them.
    QStringList autorizacoesPedidas;
    // What the simulated supervisor answers when the login hook runs; false by default, so a
    // missing right ends in a refusal unless a test says otherwise.
    bool concede = false;
    // Value the server check reports through StatusServidor. Zero lets the action go on; the
    // cancellation cases use 11010 to get the box about lost communication.
    int statusServidor = 0;

    // The order matters: the base SetUp comes before any use of t, the server exists before the
    // data sources point at it, and the hooks are filled before criaAcoes() passes them on.
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        NotasSefazTeste::SetUp();
        servidor = std::make_unique<BancoServidor>();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        t.g.ServidorBD = servidor->config();
        // Both sources point at the server database, the same one srv() and remoto() read, so what
        // the actions write through them is what the tests check.
        t.form2.Ado_Atualiza.apontar(servidor->fonte());
        t.form2.Ado_Atualiza1.apontar(servidor->fonte());
        t.g.NumeroSerieECF = QStringLiteral("NFCE01");
        t.g.PermissaoCancelamento = 1;
        // Must agree with the clock below, whose offset is -3 * 3600 seconds. Together they give
        // the dhEvento expected in the cancellation event, 2026-12-16T10:00:00-03:00.
        t.g.FusoHorario = QStringLiteral("-03:00");
        // The shop's clock at 10:00 in its own zone, whatever zone the test machine runs in.
        t.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone(-3 * 3600)));
        // The printer name is a PDF path in the test's folder, so a print leaves a file whose size
        // can be checked.
        t.g.ImpressoraDANFe = t.pasta.arquivo("danfe.pdf");
        nfce::InstalaImpressoraDanfceQt();
        // Does what the login dialog does for the caller: it leaves the verdict in the global
        // state as 1 or 0. It also notes which right was asked for.
        dialogos.Frm_Login = [this](const QString& direito) {
            autorizacoesPedidas << direito;
            t.g.AutorizacaoConcedida = concede ? 1 : 0;
        };
        criaAcoes();
        // Another till's note of the same number and the stock of products 1 to 3.
        insereNota(30, 701, "35000000000000000000650010000007011000000000", kAutorizada, "123",
                   {{"CX", "002"}});
        // Stock rows exist for products 1, 2 and 9. Product 3, sold by notaAutorizada(), has none,
        // and product 9 is in no note, so its quantity of 1 must survive each test.
        executaSql(servidor->banco(), "INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1, 10), (2, 5), (9, 1)");
    }
    // The printer is installed through a free function and not held by the fixture, so it is taken
    // out here; otherwise it would stay in place for the tests that follow.
    void TearDown() override { nfce::DefineImpressoraDanfce(nullptr); }

    // Replaces the actions object and reinstalls the server check on the new one. Without the
    // second step a rebuilt object would no longer follow statusServidor.
    void criaAcoes() {
        acoes = std::make_unique<AcoesNFCe>(t.ctx, dialogos);
        acoes->VerificaServidor = [this](Contexto& c) { c.g->StatusServidor = statusServidor; };
    }

    QSqlDatabase srv() const { return servidor->banco(); }

    // Inserts a row of till 001 and returns its code. An empty key and a missing protocol become
    // NULL. The net value (38.50) and the note total (40.00) differ on purpose of the checks: a
    // sum shows which of the two an action used.
    qint64 insereNota(qint64 cod, qint64 ccf, const QString& chave, const QString& ocorrencia,
                      const std::optional<QString>& protocolo, const QVariantMap& mais = {}) {
        QVariantMap linha{{"Cod_Cupom", cod},
                          {"CX", "001"},
                          {"S_Fiscal", "NFCE01"},
                          {"COO", QString::number(ccf)},
                          {"CCF", ccf},
                          {"Data", QDate(2026, 12, 16)},
                          {"Chave_NFCe", chave.isEmpty() ? NuloNFCe : QVariant(chave)},
                          {"Ocorrencia", ocorrencia},
                          {"Protocolo", protocolo ? QVariant(*protocolo) : NuloNFCe},
                          {"Valor_Liquido", 38.5},
                          {"Valor_Total_NFCe", 40.0},
                          {"Status", 0}};
        // The entries of mais add to the defaults or replace them, for instance CX "002" for
        // another till's note or a NULL CCF for a row without number.
        insereLinha(srv(), "Tb_Cupom", linha, mais);
        return cod;
    }
    // Lists the row and selects it.
    void seleciona(qint64 cod) {
        // Replaces the whole list with this one row as it stands on the server now, so earlier
        // selections are gone and atual must return to 0.
        janela.notas = {notaDoServidor(srv(), cod)};
        janela.atual = 0;
    }

    // An authorised note at the simulator with its row on the server: two live items (products 1
    // and 3, the latter without stock), one item cancelled within the sale (product 2).
    struct Nota {
        // What the tests need to find the note again: its row on the server, and the key and
        // protocol by which the authority knows it.
        qint64 cod;
        QString chave, protocolo;
    };
    // Sends one authorisation to the simulator and stores the key and protocol it answered. The
    // later event or consultation therefore refers to a note the simulator really holds. That
    // request counts in sim.arquivosPedidos().
    Nota notaAutorizada(qint64 cod, int numero) {
        const QString xml = autoriza(fluxo(numero, 2), 2);
        Nota n{cod, NFCe::Le_Tag_Xml("chNFe", xml).trimmed(), NFCe::Le_Tag_Xml("nProt", xml).trimmed()};
        insereNota(cod, numero, n.chave, kAutorizada, n.protocolo);
        int id = 0;
        // Status 1 marks the item cancelled within the sale. Of the live items, product 1 has
        // stock to receive its 2.5 back and product 3 has no row to receive its 4.0.
        for (const auto& [produto, qd, status] :
             {std::tuple{1, 2.5, 0}, std::tuple{2, 1.0, 1}, std::tuple{3, 4.0, 0}})
            insereLinha(srv(), "Tb_ItemXCupom",
                        {{"Cod_Cupom", cod},
                         {"Id_Item", ++id},
                         {"Cod_Produto", produto},
                         {"QD", qd},
                         {"Status", status}});
        return n;
    }
    // A note issued in contingency: its signed file kept and its row marked.
    Nota notaContingencia(qint64 cod, int numero) {
        FluxoNFCe f = fluxo(numero, 2);
        // Contingency has to be set before signing, because the signature covers the note's
        // content and a later change would not be in the signed file.
        Contingencia(f);
        const QString xml = assina(f);
        // Nothing has been sent, so there is no answer to take the key from; it is read from the
        // signed XML itself.
        const auto lida = nfce::LeNotaDanfe(xml.toUtf8());
        Nota n{cod, lida.dados->chave, {}};
        // The inserted row carries the key but not the XML, so this file, named by the key with
        // the suffix "-cont.xml", is what links the row to its signed note.
        QFile arquivo(comp().DiretorioXml() + n.chave + "-cont.xml");
        // Opening a file for writing doesn't create its folders, hence mkpath first.
        EXPECT_TRUE(QDir().mkpath(comp().DiretorioXml()) && arquivo.open(QIODevice::WriteOnly));
        arquivo.write(xml.toUtf8());
        arquivo.close();
        // No protocol: the authority hasn't seen the note yet. This is what makes cancellation
        // refuse it and transmission accept it.
        insereNota(cod, numero, n.chave, "CONTINGENCIA", std::nullopt);
        return n;
    }
    // These two rows are what an open turn means to the tests; deleting them stands for no turn.
    // The cash row is a control that must stay at 80, and cancelado is the cancellation total
    // before the action.
    void abreTurno(double cancelado) {
        insereLinha(t.pasta.banco(), "Tb_Finalizadoras",
                    {{"ID_Finalizadora", 1}, {"Finalizadora", "Dinheiro"}, {"Valor", 80.0}});
        insereLinha(t.pasta.banco(), "Tb_Finalizadoras",
                    {{"ID_Finalizadora", 2}, {"Finalizadora", "CANCELAMENTO"}, {"Valor", cancelado}});
    }
    QStringList local(const QString& sql) const { return linhasSql(t.pasta.banco(), sql); }
    QStringList remoto(const QString& sql) const { return linhasSql(srv(), sql); }
    // Keeps the requests for events and for voiding, leaving out authorisations and consultations.
    // Test notes are authorised through the same simulator, so the plain request list would not be
    // empty even when an action sent nothing.
    QStringList eventosEnviados() const {
        QStringList r;
        for (const QString& a : sim.arquivosPedidos())
            if (a.endsWith("NFeRecepcaoEvento4.xml") || a.endsWith("NFeInutilizacao4.xml"))
                r << a;
        return r;
    }
    // The SetUp stock in the "Codigo|QD" form of linhasSql, ordered by code. It has to change
    // together with that INSERT.
    const QStringList estoqueInicial{"1|10", "2|5", "9|1"};
};

// ---- cancellation ----

struct CasoCancelamento {
    // Becomes the suffix of the gtest name, so it must hold only letters and digits.
    const char* nome;
    const char* regra; // forced answer of the event, empty: the simulator decides (135)
    // Selects the expected Lbl_Status text: 135 for a cancellation in time, otherwise the late
    // one. It doesn't steer the simulator; regra does that.
    int cStat;
};

// Both cases must leave the same rows, stock, total and boxes; the status label is the one
// expectation that depends on the parameter.
class CancelamentoRegistrado : public AcoesNFCeTeste,
                               public ::testing::WithParamInterface<CasoCancelamento> {};

// Registered in time or late, the note is cancelled: the row and the stock of its live items in
// one server transaction, the turn's cancellation total by the note's net value, the grid at once.
TEST_P(CancelamentoRegistrado, RowStockTotalAndGrid) {
    const CasoCancelamento c = GetParam();
    // Set before the note is authorised, yet without effect on that authorisation, as the rule
    // names the event service.
    sim.forcar(c.regra);
    abreTurno(10.0);
    const Nota n = notaAutorizada(10, 702);
    seleciona(n.cod);
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Cancelar_NFCe_Click(janela);

    // Fatal, because the two boxes are indexed right below.
    ASSERT_EQ(t.msg.caixas.size(), 2) << t.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.msg.caixas[0], (Caixa{"Pergunta", "Deseja realmente cancelar a NFC-e 702 ?", Icone::Critico,
                                      Botoes::SimNao, 2}));
    EXPECT_EQ(t.msg.caixas[1],
              (Caixa{"Lumivo", "NFC-e Cancelada com sucesso!", Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_TRUE(autorizacoesPedidas.isEmpty());
    // The final empty text shows that the progress label is cleared after a success. A refusal
    // leaves its reason there instead.
    EXPECT_EQ(janela.rotulos, (QStringList{"CANCELANDO NFC-e ...", ""}));
    const QString prot = acoes->ProtocoloCancelamentoNFCe;
    EXPECT_EQ(prot.size(), 15);
    // The cancellation number has its own column; Protocolo must still hold the authorisation's.
    EXPECT_EQ(
        remoto(
            "SELECT Ocorrencia, Protocolo_Cancelamento, Data_Cancelamento, Status, Protocolo FROM Tb_Cupom "
            "WHERE Cod_Cupom = 10"),
        QStringList{"CANCELADA|" + prot + "|16/12/2026|1|" + n.protocolo});
    // Product 1 back (2.5), product 2 was cancelled within the sale, product 3 has no stock row.
    EXPECT_EQ(remoto("SELECT Codigo, CAST(QD AS DOUBLE PRECISION) FROM Tb_Estoque ORDER BY Codigo"),
              (QStringList{"1|12.5", "2|5", "9|1"}));
    // All three items end with status 1, the one cancelled within the sale included. Its earlier
    // status decides the stock, so product 2 stays at 5.
    EXPECT_EQ(remoto("SELECT Status FROM Tb_ItemXCupom WHERE Cod_Cupom = 10"), (QStringList{"1", "1", "1"}));
    // Row 30 belongs to till 002 and must not be touched by the cancellation of row 10.
    EXPECT_EQ(remoto("SELECT Ocorrencia, Status FROM Tb_Cupom WHERE Cod_Cupom = 30"),
              QStringList{kAutorizada + "|0"});
    // 10.00 already in the total plus the net 38.50 gives 48.50; adding the note total of 40.00
    // would give 50. The cash row stays as it was.
    EXPECT_EQ(local("SELECT Finalizadora, Valor FROM Tb_Finalizadoras ORDER BY ID_Finalizadora"),
              (QStringList{"Dinheiro|80", "CANCELAMENTO|48.5"}));
    ASSERT_EQ(janela.atualizacoes.size(), 1);
    EXPECT_EQ(janela.atualizacoes[0].first, 10);
    EXPECT_EQ(janela.atualizacoes[0].second.value("Ocorrencia").toString(), "CANCELADA");
    EXPECT_EQ(janela.atualizacoes[0].second.value("Protocolo_Cancelamento").toString(), prot);
    EXPECT_EQ(acoes->Lbl_Status, c.cStat == 135 ? "Evento registrado e vinculado a NF-e"
                                                : "Cancelamento homologado fora de prazo");

    // The event as sent: the key, the authorisation protocol, the fixed reason, now with the zone.
    const QList<QByteArray> pedidos = sim.pedidos();
    // The event is the last request of the action, after the authorisation made by
    // notaAutorizada(), so last() picks it out.
    const QString evento = QString::fromUtf8(SimuladorSefaz::dados(pedidos.last()));
    EXPECT_TRUE(evento.contains("<chNFe>" + n.chave + "</chNFe>"));
    EXPECT_TRUE(evento.contains("<nProt>" + n.protocolo + "</nProt>"));
    EXPECT_TRUE(evento.contains("<xJust>NFC-e cancelada devido a emissão errada pelo operador</xJust>"));
    EXPECT_TRUE(evento.contains("<dhEvento>2026-12-16T10:00:00-03:00</dhEvento>"));
    // The key and protocol travel through the global state during the action. They must be empty
    // afterwards, or the next action would start with this note's data.
    EXPECT_TRUE(t.g.ChaveNFCe.isEmpty());
    EXPECT_TRUE(t.g.ProtocoloNFCe.isEmpty());
}

// A forced rule reads as service, note number and answer code, with * for whatever number. The
// empty one leaves the simulator to answer 135 by itself.
INSTANTIATE_TEST_SUITE_P(Cancelamento, CancelamentoRegistrado,
                         ::testing::Values(CasoCancelamento{"NoPrazo", "", 135},
                                           CasoCancelamento{"ForaDoPrazo", "NFeRecepcaoEvento4 * 155", 155}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A refused event (a second cancellation, 573) leaves the row, the stock and the total; its
// reason stays in the label. Without a turn the cancellation still completes.
TEST_F(AcoesNFCeTeste, RefusedCancellationWritesNothingAndNoTurnAddsNothing) {
    abreTurno(10.0);
    const Nota n = notaAutorizada(11, 703);
    QString fuso = "-03:00", resposta;
    // This cancellation goes directly to the authority, so the server row still reads as
    // authorised. The action finds nothing to object to, sends its own event and gets the
    // duplicate refusal.
    comp().CancelarNFeEvento(n.chave, n.protocolo, "Cancelada por outro caminho", "2026-12-16T09:00:00", 1,
                             fuso, "1", resposta);
    seleciona(n.cod);
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Cancelar_NFCe_Click(janela);
    // Just the question appears; the refusal is told through the label and not by a second box.
    EXPECT_EQ(t.msg.textos(), QStringList{"Deseja realmente cancelar a NFC-e 703 ?"});
    EXPECT_EQ(janela.rotulos, (QStringList{"CANCELANDO NFC-e ...", "Rejeição: Duplicidade de Evento"}));
    EXPECT_EQ(remoto("SELECT Ocorrencia, Status FROM Tb_Cupom WHERE Cod_Cupom = 11"),
              QStringList{kAutorizada + "|0"});
    EXPECT_EQ(remoto("SELECT Codigo, CAST(QD AS DOUBLE PRECISION) FROM Tb_Estoque ORDER BY Codigo"),
              estoqueInicial);
    EXPECT_EQ(local("SELECT Valor FROM Tb_Finalizadoras WHERE Finalizadora = 'CANCELAMENTO'"),
              QStringList{"10"});
    EXPECT_TRUE(janela.atualizacoes.isEmpty());

    // No turn open: the note is cancelled, nothing is added anywhere locally.
    executaSql(t.pasta.banco(), "DELETE FROM Tb_Finalizadoras");
    const Nota outra = notaAutorizada(12, 704);
    seleciona(outra.cod);
    t.msg.caixas.clear();
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Cancelar_NFCe_Click(janela);
    // value(1) gives an empty text when there is no second box, so the comparison fails cleanly
    // instead of indexing past the list.
    EXPECT_EQ(t.msg.textos().value(1), "NFC-e Cancelada com sucesso!");
    EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 12"), QStringList{"CANCELADA"});
    EXPECT_TRUE(local("SELECT * FROM Tb_Finalizadoras").isEmpty());
}

// Nothing is sent without the key, the protocol, the confirmation, the right or the server; a
// note already cancelled is not cancelled again.
TEST_F(AcoesNFCeTeste, CancellationRefusedBeforeTheEvent) {
    abreTurno(0.0);
    // Shared by several cases below. Each of them must leave it authorised, and the last part of
    // the test then cancels it, which proves it was still cancellable.
    const Nota n = notaAutorizada(13, 705);
    insereNota(14, 706, "", "", std::nullopt);
    notaContingencia(15, 707);
    // Same key and protocol as row 13, but already marked as cancelled with a cancellation number.
    // The refusal must come from the row, since the authority still holds this note as authorised.
    insereNota(16, 708, n.chave, "CANCELADA", n.protocolo, {{"Protocolo_Cancelamento", "135000000000001"}});
    // One attempt: the selected row, the user's right, the supervisor's verdict, the server's
    // status and the queued answers, then the exact boxes and login requests expected.
    struct Caso {
        const char* nome;
        qint64 cod;
        int permissao;
        bool concede;
        int status;
        QList<Resposta> respostas;
        QStringList caixas;
        QStringList autorizacoes;
    };
    const QString pergunta = "Deseja realmente cancelar a NFC-e 705 ?";
    // The first three cases are stopped by the row itself, before the question, so they expect no
    // question and queue no answer. The other three get past it and end on the answer, the right
    // or the server.
    const QList<Caso> casos{
        {"sem chave", 14, 1, false, 0, {}, {"Erro ao cancelar NFC-e!"}, {}},
        {"contingência, sem protocolo",
         15,
         1,
         false,
         0,
         {},
         {"NFC-e sem protocolo de autorização não pode ser cancelada!"},
         {}},
        {"já cancelada", 16, 1, false, 0, {}, {"NFC-e já cancelada na Sefaz!"}, {}},
        {"pergunta recusada", 13, 1, false, 0, {Resposta::Nao}, {pergunta}, {}},
        {"sem direito, supervisor nega", 13, 0, false, 0, {Resposta::Sim}, {pergunta}, {"bCancelamento"}},
        {"servidor mudo",
         13,
         1,
         false,
         11010,
         {Resposta::Sim},
         {pergunta, "Sem comunicação com Servidor de Banco de Dados!"},
         {}},
    };
    // Boxes and login requests add up across clicks, so both lists are emptied for each case; the
    // right, the verdict and the server status are set anew as well.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.msg.caixas.clear();
        autorizacoesPedidas.clear();
        t.g.PermissaoCancelamento = c.permissao;
        concede = c.concede;
        statusServidor = c.status;
        for (Resposta r : c.respostas)
            t.msg.responder(r);
        seleciona(c.cod);
        acoes->Cmd_Cancelar_NFCe_Click(janela);
        EXPECT_EQ(t.msg.textos(), c.caixas);
        EXPECT_EQ(autorizacoesPedidas, c.autorizacoes);
    }
    // The authorisation of row 13 did reach the simulator; eventosEnviados() leaves it out, so
    // empty means that no cancellation was sent.
    EXPECT_TRUE(eventosEnviados().isEmpty());
    EXPECT_EQ(remoto("SELECT Cod_Cupom, Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom IN (13, 15) ORDER BY 1"),
              (QStringList{"13|" + kAutorizada, "15|CONTINGENCIA"}));
    EXPECT_EQ(remoto("SELECT Codigo, CAST(QD AS DOUBLE PRECISION) FROM Tb_Estoque ORDER BY Codigo"),
              estoqueInicial);
    // Not even "CANCELANDO NFC-e ..." was shown: each case ended before the step that announces
    // the sending.
    EXPECT_TRUE(janela.rotulos.isEmpty());

    // The supervisor's password stands in for the missing right.
    t.msg.caixas.clear();
    t.g.PermissaoCancelamento = 0;
    concede = true;
    // The last case left 11010 here; without the reset this attempt would end in the communication
    // box.
    statusServidor = 0;
    t.msg.responder(Resposta::Sim);
    seleciona(13);
    acoes->Cmd_Cancelar_NFCe_Click(janela);
    EXPECT_EQ(t.msg.textos().value(1), "NFC-e Cancelada com sucesso!");
    EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 13"), QStringList{"CANCELADA"});
}

// ---- voiding ----

TEST_F(AcoesNFCeTeste, VoidingRecordsTheRowOrRefuses) {
    const Nota autorizada = notaAutorizada(20, 801);
    // No key and no protocol: the number was used by the sale but no authorised note stands behind
    // it, which is the row voiding accepts.
    insereNota(21, 802, "", "", std::nullopt);
    // The CCF is replaced by NULL, so the row has no number to void whatever its Ocorrencia says.
    insereNota(22, 803, "", "Rejeição: Duplicidade de NF-e", std::nullopt, {{"CCF", NuloNFCe}});
    insereNota(23, 804, autorizada.chave, "CANCELADA", autorizada.protocolo);
    const QString servico = "Serviço em Operação";

    // Without the right nothing goes; then a number of one note voided (102).
    t.g.PermissaoCancelamento = 0;
    // concede is still false, so the supervisor refuses. The row stays selected and is voided by
    // the second click, once the right is given.
    seleciona(21);
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Inutilizar_Click(janela);
    // Voiding asks for the same right as cancelling.
    EXPECT_EQ(autorizacoesPedidas, QStringList{"bCancelamento"});
    EXPECT_TRUE(eventosEnviados().isEmpty());
    t.g.PermissaoCancelamento = 1;
    t.msg.caixas.clear();
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Inutilizar_Click(janela);
    EXPECT_EQ(t.msg.textos(), (QStringList{"Deseja realmente inutilizar o número da NFC-e 802 ?", servico}));
    EXPECT_EQ(janela.rotulos, QStringList{"Aguarde... Inutilizando NFC-e"});
    const QString prot = t.g.ProtocoloInutilizacao;
    EXPECT_EQ(prot.size(), 15);
    // The voiding protocol goes to Recibo; Protocolo is not part of the change.
    EXPECT_EQ(remoto("SELECT Ocorrencia, Recibo FROM Tb_Cupom WHERE Cod_Cupom = 21"),
              QStringList{"INUTILIZADA|" + prot});
    ASSERT_EQ(janela.atualizacoes.size(), 1);
    // The whole map is compared, so an additional column sent to the grid would fail here too.
    EXPECT_EQ(janela.atualizacoes[0].second, (QVariantMap{{"Ocorrencia", "INUTILIZADA"}, {"Recibo", prot}}));
    const QByteArray pedido = SimuladorSefaz::dados(sim.pedidos().last());
    // A single number is sent as a range that starts and ends on it.
    EXPECT_TRUE(pedido.contains("<nNFIni>802</nNFIni><nNFFin>802</nNFFin>")) << pedido.toStdString();

    // A note with a protocol, also a cancelled one, and a row without number are refused.
    for (const auto& [cod, texto] : {std::pair{20, "Número da NFC-e não pode ser inutilizado!"},
                                     std::pair{23, "Número da NFC-e não pode ser inutilizado!"},
                                     std::pair{22, "Erro!\r\nNúmero da NFC-e não localizado!"}}) {
        t.msg.caixas.clear();
        seleciona(cod);
        acoes->Cmd_Inutilizar_Click(janela);
        // The refusal is the sole box: the question isn't asked, which is why the loop queues no
        // answer.
        EXPECT_EQ(t.msg.textos(), QStringList{texto});
    }
    EXPECT_EQ(remoto("SELECT Cod_Cupom, Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom IN (20, 22, 23) ORDER BY 1"),
              (QStringList{"20|" + kAutorizada, "22|Rejeição: Duplicidade de NF-e", "23|CANCELADA"}));
}

// A contingency note is sent first: authorised, it keeps its number; refused by the authority,
// a supervisor decides whether its number is voided.
TEST_F(AcoesNFCeTeste, ContingencyNoteIsSentBeforeItsNumberIsVoided) {
    // No rule is forced, so the simulator authorises the note when the action sends it. It then
    // has a protocol and voiding must stop.
    const Nota enviada = notaContingencia(40, 811);
    seleciona(enviada.cod);
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Inutilizar_Click(janela);
    EXPECT_EQ(t.msg.textos(), (QStringList{"Deseja realmente inutilizar o número da NFC-e 811 ?",
                                           "Número da NFC-e não pode ser inutilizado!"}));
    EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 40"), QStringList{kAutorizada});
    // The new state goes to the grid at once, even though the voiding itself was refused.
    EXPECT_EQ(janela.atualizacoes.value(0).second.value("Ocorrencia").toString(), kAutorizada);
    EXPECT_TRUE(eventosEnviados().isEmpty());

    // Refused (a schema rule of the note, 225): the supervisor says no, then yes.
    t.g.ControleAcesso = 1;
    // The rule applies to note 812 alone and must be in place before the click, since that is when
    // the note is sent. notaContingencia() just signs it.
    sim.forcar("NFeAutorizacao4 812 225");
    const Nota recusada = notaContingencia(41, 812);
    seleciona(recusada.cod);
    // The refusal comes first because it leaves the row in contingency for the next pass; after
    // the yes the number is voided and can't be tried again. PermissaoCancelamento is still 1, and
    // the supervisor is asked all the same.
    for (bool supervisor : {false, true}) {
        SCOPED_TRACE(supervisor);
        concede = supervisor;
        t.msg.caixas.clear();
        autorizacoesPedidas.clear();
        janela.rotulos.clear();
        t.msg.responder(Resposta::Sim);
        acoes->Cmd_Inutilizar_Click(janela);
        EXPECT_EQ(autorizacoesPedidas, QStringList{"bCancelamento"})
            << "asked even though the user holds the right";
        ASSERT_GE(t.msg.caixas.size(), 2);
        // Just the opening is compared; the remainder of the box text is left free.
        EXPECT_TRUE(t.msg.caixas[1].texto.startsWith("NFC-e não Autorizada!\n"))
            << t.msg.caixas[1].texto.toStdString();
        EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 41"),
                  QStringList{supervisor ? "INUTILIZADA" : "CONTINGENCIA"});
        EXPECT_EQ(janela.rotulos.first(), "Aguarde enviando NFC-e: 812");
    }
    // Counted over both passes: the one request is the voiding of the second, so the supervisor's
    // no sent nothing.
    EXPECT_EQ(eventosEnviados().size(), 1);

    // Off-line the note cannot be sent, so its number stays.
    const Nota fora = notaContingencia(42, 813);
    seleciona(fora.cod);
    // Set after the note is built. With this value the action stops at the box about the
    // authority's server, before trying to send.
    t.g.TipoEmissaoNFCe = 1;
    t.msg.caixas.clear();
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Inutilizar_Click(janela);
    EXPECT_EQ(t.msg.caixas.value(1), (Caixa{"Atenção", "Favor Verificar Status do Servidor da Sefaz",
                                            Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 42"), QStringList{"CONTINGENCIA"});
}

// ---- transmission ----

TEST_F(AcoesNFCeTeste, TransmitOneSendsContingencyNotesOnly) {
    const Nota cont = notaContingencia(50, 901);
    const Nota aut = notaAutorizada(51, 902);
    seleciona(cont.cod);
    acoes->Cmd_Transmitir_Sefaz_Click(janela);
    EXPECT_TRUE(t.msg.textos().isEmpty()) << t.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(janela.rotulos, (QStringList{"Aguarde enviando NFC-e: 901", ""}));
    // A transmission is followed by a new search. The refusals below must not add one, so the
    // count stays at 1.
    EXPECT_EQ(janela.pesquisas, 1);
    // Mod_Emissao must read 1 once the contingency note has been authorised.
    EXPECT_EQ(remoto("SELECT Ocorrencia, Mod_Emissao FROM Tb_Cupom WHERE Cod_Cupom = 50"),
              QStringList{kAutorizada + "|1"});

    seleciona(aut.cod);
    acoes->Cmd_Transmitir_Sefaz_Click(janela);
    EXPECT_EQ(t.msg.caixas,
              (QList<Caixa>{{"Lumivo", "NFC-e já enviada a Sefaz!\r\nProtocolo de entrega: " + aut.protocolo,
                             Icone::Informacao, Botoes::Ok, 1}}));
    EXPECT_EQ(janela.pesquisas, 1);

    // Marked as contingency but without a key, so there is no signed file to look for.
    insereNota(52, 903, "", "CONTINGENCIA", std::nullopt);
    seleciona(52);
    t.msg.caixas.clear();
    acoes->Cmd_Transmitir_Sefaz_Click(janela);
    // Same row, now off-line. The box changes from the transmission error to the server status, so
    // the off-line check comes before the one on the key.
    t.g.TipoEmissaoNFCe = 1;
    acoes->Cmd_Transmitir_Sefaz_Click(janela);
    EXPECT_EQ(t.msg.caixas,
              (QList<Caixa>{{"Atenção", "Erro ao Transmitir NFC-e à Sefaz", Icone::Critico, Botoes::Ok, 1},
                            {"Atenção", "Favor Verificar Status do Servidor da Sefaz", Icone::Critico,
                             Botoes::Ok, 1}}));
}

// The batch walks every listed row, searches once, and lists the pending keys found authorised.
TEST_F(AcoesNFCeTeste, BatchSendsListedNotesAndListsPendingKeysToCancel) {
    // The four listed rows mix the outcomes: 60 and 63 are sent, 61 was sent before and 62 has no
    // key. Row 63 comes after the failure to show that the batch goes on.
    const Nota cont = notaContingencia(60, 911);
    const Nota aut = notaAutorizada(61, 912);
    insereNota(62, 913, "", "CONTINGENCIA", std::nullopt);
    const Nota cont2 = notaContingencia(63, 914);
    // A sale whose first note went unanswered and was then issued in contingency.
    const Nota pendente = notaAutorizada(64, 915);
    // Row 64 isn't in the window's list, so this local entry is how the batch learns of the key.
    // The note is identified by nNFCe, 915; CCF holds a different number, 58.
    insereLinha(t.pasta.banco(), "Tb_NFCePendente",
                {{"Chave_NFCe", pendente.chave},
                 {"CCF", 58},
                 {"S_Fiscal", "NFCE01"},
                 {"nNFCe", 915},
                 {"Situacao", "PENDENTE"}});
    janela.notas = {notaDoServidor(srv(), 60), notaDoServidor(srv(), 61), notaDoServidor(srv(), 62),
                    notaDoServidor(srv(), 63)};
    acoes->mnu_Suporte_ContingenciaLote_Click(janela);
    EXPECT_EQ(t.msg.textos(),
              (QStringList{"NFC-e já enviada a Sefaz!\r\nProtocolo de entrega: " + aut.protocolo,
                           "Erro ao Transmitir NFC-e à Sefaz",
                           "NFC-e pendentes respondidas pela Sefaz:\r\n"
                           "NFC-e 915  Chave: " +
                               pendente.chave + "  Protocolo: " + pendente.protocolo +
                               "\r\n    Autorizada, mas a venda foi emitida em outra NFC-e ou cancelada: cancele-a na "
                               "Consulta NFC-e (data 16/12/2026)."}));
    // The batch shows this error under the title "Lumivo"; the single transmission uses "Atenção"
    // for the same text.
    EXPECT_EQ(t.msg.caixas[1].titulo, "Lumivo");
    EXPECT_EQ(janela.pesquisas, 1);
    // Row 61 is announced although it had been sent before; row 62, without a key, is not. The
    // label is cleared once, at the end.
    EXPECT_EQ(janela.rotulos, (QStringList{"Aguarde enviando NFC-e: 911", "Aguarde enviando NFC-e: 912",
                                           "Aguarde enviando NFC-e: 914", ""}));
    EXPECT_EQ(remoto("SELECT Cod_Cupom, Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom IN (60, 62, 63) ORDER BY 1"),
              (QStringList{"60|" + kAutorizada, "62|CONTINGENCIA", "63|" + kAutorizada}));
    // The flag records that the user has been told and what remains to be done with the note.
    EXPECT_EQ(local("SELECT Situacao FROM Tb_NFCePendente"), QStringList{"CANCELAR"});
    (void)cont;
    (void)cont2;

    // Off-line nothing is walked.
    t.msg.caixas.clear();
    janela.rotulos.clear();
    t.g.TipoEmissaoNFCe = 1;
    acoes->mnu_Suporte_ContingenciaLote_Click(janela);
    EXPECT_EQ(t.msg.caixas, (QList<Caixa>{{"Lumivo", "Favor Verificar Status do Servidor da Sefaz",
                                           Icone::Critico, Botoes::Ok, 1}}));
    // The label is still cleared, but no note is announced, and the search count below stays at
    // the 1 of the first batch.
    EXPECT_EQ(janela.rotulos, QStringList{""});
    EXPECT_EQ(janela.pesquisas, 1);
}

// Keys set aside, answered now: each flag is told once with what to do; the note found
// authorised is listed by the query window and cancelled from it; handled entries go.
TEST_F(AcoesNFCeTeste, PendingKeysAreToldOnceListedCancelledAndCleared) {
    t.g.NumeroCaixaECF = QStringLiteral("001");
    // Authorised with no row anywhere (its sale was issued in contingency under another number).
    const QString xmlAutorizada = autoriza(fluxo(931, 2), 2);
    const QString autorizada = NFCe::Le_Tag_Xml("chNFe", xmlAutorizada).trimmed();
    const QString protocolo = NFCe::Le_Tag_Xml("nProt", xmlAutorizada).trimmed();
    // Never reached the authority.
    const QString ausente = nfce::LeNotaDanfe(assina(fluxo(932, 2)).toUtf8()).dados->chave;
    // Denied.
    sim.forcar("NFeAutorizacao4 933 110");
    const QString denegada =
        NFCe::Le_Tag_Xml("chNFe", comp().TransmiteNota("1", assina(fluxo(933, 2)), 0)).trimmed();
    // Removes the denial rule before the batch runs, so that the consultations get the simulator's
    // own answers.
    sim.forcar("");
    // Goes up with the list below, so the order of the keys must match their numbers: 931
    // authorised, 932 absent, 933 denied.
    int numero = 931;
    for (const QString& chave : {autorizada, ausente, denegada})
        insereLinha(t.pasta.banco(), "Tb_NFCePendente",
                    {{"Chave_NFCe", chave},
                     {"CCF", 58},
                     {"S_Fiscal", "NFCE01"},
                     {"nNFCe", numero++},
                     {"Situacao", "PENDENTE"},
                     {"Data_Registro", QDateTime(QDate(2026, 12, 15), QTime(18, 30))}});

    // The window lists no notes here, so the box comes from the pending keys alone.
    acoes->mnu_Suporte_ContingenciaLote_Click(janela);
    ASSERT_EQ(t.msg.textos().size(), 1);
    const QString caixa = t.msg.textos().first();
    EXPECT_EQ(caixa, "NFC-e pendentes respondidas pela Sefaz:\r\n"
                     "NFC-e 931  Chave: " + autorizada + "  Protocolo: " + protocolo +
                         "\r\n    Autorizada, mas a venda foi emitida em outra NFC-e ou cancelada: cancele-a na "
                         "Consulta NFC-e (data 15/12/2026).\r\n"
                         "NFC-e 932  Chave: " + ausente +
                         "\r\n    Não consta na Sefaz: inutilize o número 932 na Inutilização de NFC-e.\r\n"
                         "NFC-e 933  Chave: " + denegada + "\r\n    Uso Denegado: o número está consumido, nada a fazer.");
    // The denied number needs no further step and its entry is gone. The other two wait for a
    // cancellation and a voiding.
    EXPECT_EQ(local("SELECT nNFCe, Situacao FROM Tb_NFCePendente ORDER BY nNFCe"),
              (QStringList{"931|CANCELAR", "932|INUTILIZAR"}));

    // Told once: the next batch says nothing of them.
    t.msg.caixas.clear();
    acoes->mnu_Suporte_ContingenciaLote_Click(janela);
    EXPECT_TRUE(t.msg.textos().isEmpty()) << t.msg.textos().join(" | ").toStdString();

    // The query window lists the authorised note on its day; its cancel reaches the authority.
    ConsultasNFCe consulta(t.ctx);
    consulta.Form_Load();
    // The day of Data_Registro, 15/12, and not the clock's 16/12. It is also the date the box told
    // the user to search for.
    consulta.Msk_Dt_Inicial = consulta.Msk_Dt_Final = QStringLiteral("15/12/2026");
    consulta.Cmd_Pesquisar_Click();
    QVector<NotaSelecionada> listadas;
    for (const NotaSelecionada& n : consulta.notasListadas())
        if (n.Chave_NFCe.trimmed() == autorizada)
            listadas << n;
    ASSERT_EQ(listadas.size(), 1);
    EXPECT_EQ(listadas[0].CCF, "931");
    EXPECT_EQ(listadas[0].Ocorrencia, kAutorizada);
    // The note goes to the action as the query produced it, so the cancellation runs on the data a
    // user would have selected.
    janela.notas = listadas;
    janela.atual = 0;
    t.msg.responder(Resposta::Sim);
    acoes->Cmd_Cancelar_NFCe_Click(janela);
    EXPECT_EQ(t.msg.textos().last(), "NFC-e Cancelada com sucesso!");
    EXPECT_EQ(remoto("SELECT Ocorrencia, Status FROM Tb_Cupom WHERE Chave_NFCe = '" + autorizada + "'"),
              QStringList{"CANCELADA|1"});
    // Cancelling settles the entry of 931; 932 still waits for its voiding.
    EXPECT_EQ(local("SELECT nNFCe FROM Tb_NFCePendente"), QStringList{"932"});

    // Voiding the unused number settles the last entry.
    t.g.NumeroInicialInutilizar = t.g.NumeroFinalInutilizar = QStringLiteral("932");
    ASSERT_TRUE(NFCe::Inutiliza_Numeracao(t.ctx, QStringLiteral("Numero nao utilizado na venda")));
    EXPECT_TRUE(local("SELECT nNFCe FROM Tb_NFCePendente").isEmpty());
}

// ---- consult, print, PDF ----

TEST_F(AcoesNFCeTeste, ConsultRecordsTheListedRowOfItsOwnSeries) {
    const QString xml = autoriza(fluxo(921, 2), 2);
    const QString chave = NFCe::Le_Tag_Xml("chNFe", xml).trimmed();
    // Issued under an earlier series of the till; the authorisation never reached the row.
    insereNota(70, 921, chave, "", std::nullopt, {{"S_Fiscal", "NFCE00"}});
    seleciona(70);
    acoes->Cmd_Consultar_NFCe_Click(janela);
    EXPECT_EQ(t.msg.caixas, (QList<Caixa>{{"Lumivo", kAutorizada, Icone::Nenhum, Botoes::Ok, 1}}));
    EXPECT_EQ(janela.rotulos, (QStringList{"Aguarde... Consultando NFC-e", ""}));
    EXPECT_EQ(remoto("SELECT Ocorrencia, Protocolo FROM Tb_Cupom WHERE Cod_Cupom = 70"),
              QStringList{kAutorizada + "|" + NFCe::Le_Tag_Xml("nProt", xml).trimmed()});
    // The consultation of an NFCE00 row must leave the till's own series in the global state, as
    // the following sales depend on it.
    EXPECT_EQ(t.g.NumeroSerieECF, "NFCE01");

    insereNota(71, 922, "", "", std::nullopt);
    seleciona(71);
    t.msg.caixas.clear();
    acoes->Cmd_Consultar_NFCe_Click(janela);
    seleciona(70);
    // Row 70 has a key, so being off-line is the sole reason left for the refusal.
    t.g.TipoEmissaoNFCe = 1;
    acoes->Cmd_Consultar_NFCe_Click(janela);
    EXPECT_EQ(t.msg.caixas,
              (QList<Caixa>{{"Lumivo", "Nota Fiscal sem chave de acesso!", Icone::Critico, Botoes::Ok, 1},
                            {"Lumivo", "Favor verificar disponibilidade do servidor da Sefaz",
                             Icone::Informacao, Botoes::Ok, 1}}));
}

// Prints to PDF files: an authorised note, then a contingency one as a reprint, which may neither
// change a row nor contact the authority. A row without a key ends in the error box.
TEST_F(AcoesNFCeTeste, PrintAuthorisedAndReprintContingencyMarkingNothing) {
    const Nota aut = notaAutorizada(80, 931);
    seleciona(aut.cod);
    acoes->Cmd_Imprimir_NFCe_Click(janela);
    EXPECT_TRUE(t.msg.textos().isEmpty()) << t.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(t.g.ImpressoraDANFe).size() > 0);

    const Nota cont = notaContingencia(81, 932);
    // Taken after both notes exist, with all columns of all rows, so that a mark left by the
    // reprint on whichever row would show.
    const QStringList antes = remoto("SELECT * FROM Tb_Cupom ORDER BY Cod_Cupom");
    // A new file name: with the first one, the size check would pass on the output of the earlier
    // print.
    t.g.ImpressoraDANFe = t.pasta.arquivo("reimpressao.pdf");
    seleciona(cont.cod);
    acoes->Cmd_Imprimir_NFCe_Click(janela);
    EXPECT_TRUE(t.msg.textos().isEmpty()) << t.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(t.g.ImpressoraDANFe).size() > 0);
    EXPECT_EQ(remoto("SELECT * FROM Tb_Cupom ORDER BY Cod_Cupom"), antes);
    // The one request is the authorisation made by notaAutorizada(); signing the contingency note
    // sends nothing.
    EXPECT_TRUE(sim.arquivosPedidos().size() == 1) << "a reprint sends nothing";

    insereNota(82, 933, "", "", std::nullopt);
    seleciona(82);
    acoes->Cmd_Imprimir_NFCe_Click(janela);
    EXPECT_EQ(t.msg.caixas,
              (QList<Caixa>{{"Atenção", "Erro ao Imprimir NFC-e", Icone::Critico, Botoes::Ok, 1}}));
}

// Saving needs two things, a row in the authorised state and the note's XML on disk. The three
// refusals take away one of them at a time.
TEST_F(AcoesNFCeTeste, PdfOnlyOfAnAuthorisedNoteWithItsFile) {
    const Nota aut = notaAutorizada(90, 941);
    seleciona(aut.cod);
    acoes->Cmd_salvar_pdf_Click(janela);
    EXPECT_TRUE(t.msg.textos().isEmpty()) << t.msg.textos().join(" | ").toStdString();
    QFile pdf(comp().DiretorioDanfe() + aut.chave + "-nfce.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // The key is that of the note just saved, so its XML exists; the row's state alone must cause
    // the refusal.
    insereNota(91, 942, aut.chave, "CANCELADA", aut.protocolo);
    // An authorised row whose 44-character key has no XML file.
    insereNota(92, 943, QString(44, u'3'), kAutorizada, "135000000000009");
    // Also 44 characters long, 6 of path plus 38 of the key, so the length doesn't tell it from a
    // real key. It must end in the same box as a missing file.
    insereNota(93, 944, "../../" + aut.chave.left(38), kAutorizada, "135000000000009");
    for (qint64 cod : {91, 92, 93}) {
        seleciona(cod);
        acoes->Cmd_salvar_pdf_Click(janela);
    }
    const QString semArquivo = "Arquivo XML da nota não localizado no diretório padrão!";
    EXPECT_EQ(t.msg.caixas,
              (QList<Caixa>{{"Aviso", "Nota fiscal não está autorizada!", Icone::Informacao, Botoes::Ok, 1},
                            {"Aviso", semArquivo, Icone::Informacao, Botoes::Ok, 1},
                            {"Aviso", semArquivo, Icone::Informacao, Botoes::Ok, 1}}));
}

// ---- e-mail ----

TEST_F(AcoesNFCeTeste, EmailToTheStoredOrTypedAddress) {
    const Nota aut = notaAutorizada(100, 951);
    // The blanks around the name and address are deliberate: both must be trimmed for the dialog
    // and the message, while the row keeps them.
    executaSql(srv(), "UPDATE Tb_Cupom SET Nome = ' JOSE DA SILVA ', Email_Danfe = ' cliente@exemplo.com.br "
                      "' WHERE Cod_Cupom = 100");
    insereNota(101, 952, aut.chave, kAutorizada, aut.protocolo);
    configuraEmail();
    SumidouroSmtp smtp(sim);
    ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
    // The sink's port is known once it has been built, so it is set after configuraEmail().
    t.g.SMTPPorta = QString::number(smtp.porta());
    // Null stands for closing the dialog, a non-null text for typing it and pressing send. The
    // hook therefore tests isNull() and not isEmpty().
    QString digitado;
    QStringList iniciais;
    // Stands in for the dialog by using the same two functions of EnderecoDanfeEmail. It captures
    // local variables by reference, so the actions must not open it after this test ends.
    dialogos.Frm_Danfe_Email = [&] {
        iniciais << EnderecoDanfeEmail::Form_Load(t.g);
        // A click elsewhere while the dialog is up starts nothing.
        acoes->Cmd_Cancelar_NFCe_Click(janela);
        if (!digitado.isNull())
            EnderecoDanfeEmail::Cmd_Envair_Click(t.g, digitado);
    };
    // Rebuilds the actions with the hook set above; those made in SetUp were built before it
    // existed.
    criaAcoes();

    // "&Fechar" on a note with an address: sent to that address.
    seleciona(100);
    acoes->Cmd_Enviar_Email_Click(janela);
    // The box starts from the trimmed address. The cancel click inside the hook left no trace
    // either: the labels and boxes below are those of the e-mail alone.
    EXPECT_EQ(iniciais, QStringList{"cliente@exemplo.com.br"});
    EXPECT_EQ(janela.rotulos, (QStringList{"Aguarde... Enviando e-mail", "E-mail Enviado com Sucesso!", ""}));
    EXPECT_EQ(t.msg.textos(), QStringList{"E-Mail enviado com Sucesso!"});
    EXPECT_EQ(t.g.ConsumidorNome, "JOSE DA SILVA");
    EXPECT_EQ(t.g.CCFTexto, "951");
    EXPECT_EQ(t.g.DataAuxiliar, QDate(2026, 12, 16));

    // A typed address replaces it; the row keeps its own.
    digitado = "  outro@exemplo.com.br ";
    // The selection is unchanged, so the second message differs from the first just by the typed
    // address.
    acoes->Cmd_Enviar_Email_Click(janela);
    const QList<QByteArray> recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 2);
    EXPECT_EQ(LeMensagem(recebidas[0]).cabecalhos.value("to"), "<cliente@exemplo.com.br>");
    EXPECT_EQ(LeMensagem(recebidas[1]).cabecalhos.value("to"), "<outro@exemplo.com.br>");
    EXPECT_EQ(remoto("SELECT Email_Danfe FROM Tb_Cupom WHERE Cod_Cupom = 100"),
              QStringList{" cliente@exemplo.com.br "});

    // No address, "&Fechar": the box, nothing sent.
    digitado = QString();
    t.msg.caixas.clear();
    // Row 101 was inserted without an address, so closing the dialog leaves nothing to send to.
    seleciona(101);
    acoes->Cmd_Enviar_Email_Click(janela);
    EXPECT_EQ(t.msg.caixas, (QList<Caixa>{{"Lumivo", "Favor informar e-mail do destinatário!", Icone::Critico,
                                           Botoes::Ok, 1}}));
    // Still the two messages from before.
    EXPECT_EQ(smtp.mensagens().size(), 2);
    EXPECT_TRUE(eventosEnviados().isEmpty());
}

// ---- through the query window ----

// The window's grid row is the note cancelled, and the grid shows it at once; the totals wait.
TEST_F(AcoesNFCeTeste, CancelFromTheQueryWindow) {
    const Nota n = notaAutorizada(110, 961);
    t.g.NumeroCaixaECF = QStringLiteral("001");
    // The real window works with the fixture's actions object, so its boxes, hooks and server
    // check are still the controlled ones. Being a local, it is destroyed before acoes.
    Frm_Consultas_NFCe janelaReal(t.ctx, acoes.get());
    janelaReal.show();
    janelaReal.findChild<QPushButton*>("Cmd_Pesquisar")->click();
    auto* grade = janelaReal.findChild<QTableView*>("Dtg_NFCe");
    // Row 30, of the same day but of till 002, must not be listed.
    ASSERT_EQ(grade->model()->rowCount(), 1);
    // The action works on the grid's current row, so one has to be made current before the click.
    grade->setCurrentIndex(grade->model()->index(0, 0));
    // Read before cancelling, to show below that the total keeps its value until a new search.
    const QString liquida = janelaReal.findChild<QLabel*>("Lbl_Venda_Liquida")->text();
    t.msg.responder(Resposta::Sim);
    janelaReal.findChild<QPushButton*>("Cmd_Cancelar_NFCe")->click();
    EXPECT_EQ(t.msg.textos().value(1), "NFC-e Cancelada com sucesso!")
        << t.msg.textos().join(" | ").toStdString();
    // Columns 5 and 8 of the grid show Ocorrencia and the cancellation protocol; the indexes
    // follow the order of the grid's columns.
    EXPECT_EQ(grade->model()->index(0, 5).data().toString(), "CANCELADA");
    EXPECT_EQ(grade->model()->index(0, 8).data().toString(), acoes->ProtocoloCancelamentoNFCe);
    EXPECT_EQ(janelaReal.findChild<QLabel*>("Lbl_Venda_Liquida")->text(), liquida);
    EXPECT_EQ(remoto("SELECT Ocorrencia FROM Tb_Cupom WHERE Cod_Cupom = 110"), QStringList{"CANCELADA"});
    EXPECT_TRUE(janelaReal.findChild<QLabel*>("lbl_Informacao")->text().isEmpty());
    (void)n;
}

// ---- the address dialog ----

TEST(Frm_Danfe_EmailTeste, StartsFromTheStoredAddressSendOrClose) {
    EstadoGlobal g;
    g.ConsumidorEmail = "  cliente@exemplo.com.br ";
    {
        Frm_Danfe_Email janela(g);
        auto* caixa = janela.findChild<QLineEdit*>("Txt_Email");
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(caixa->text(), "cliente@exemplo.com.br");
        EXPECT_EQ(janela.windowTitle(), " Enviar NFC-e por e-mail");
        caixa->setText(" novo@exemplo.com.br  ");
        // Closing must discard the typed text: the stored address keeps even its blanks.
        janela.findChild<QPushButton*>("Cmd_Fechar")->click();
        EXPECT_EQ(janela.result(), QDialog::Rejected);
        EXPECT_EQ(g.ConsumidorEmail, "  cliente@exemplo.com.br ");
        // The same dialog still holds the typed text, so pressing send now stores it, trimmed, and
        // changes the result to Accepted.
        janela.findChild<QPushButton*>("Cmd_Envair")->click();
        EXPECT_EQ(janela.result(), QDialog::Accepted);
        EXPECT_EQ(g.ConsumidorEmail, "novo@exemplo.com.br");
    }
    g.ConsumidorEmail.clear();
    Frm_Danfe_Email vazia(g);
    EXPECT_TRUE(vazia.findChild<QLineEdit*>("Txt_Email")->text().isEmpty());
    EXPECT_EQ(vazia.findChild<QPushButton*>("Cmd_Envair")->toolTip(), "Enviar NFC-e por e-Mail");
    EXPECT_EQ(vazia.findChild<QPushButton*>("Cmd_Fechar")->toolTip(), "Fechar Tela de envio de e-Mail");

    // Names a folder for a picture of the dialog. When it is unset the test ends here, with the
    // checks above already done.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        return;
    g.ConsumidorEmail = "cliente@exemplo.com.br";
    Frm_Danfe_Email tela(g);
    tela.show();
    // Lets the pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    // Saving doesn't create the folder, so one that doesn't exist fails the test.
    EXPECT_TRUE(tela.grab().save(pasta + "/Frm_Danfe_Email.png"));
}

} // namespace
