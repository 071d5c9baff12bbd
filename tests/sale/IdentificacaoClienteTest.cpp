// The sale's customer identification (Alt+Space) over the real server's CLIENTES and a fresh
// if.db's state and city lists: the scenarios of a cashier at the window, the rows each one
// leaves, the server that does not answer the ping or refuses a write, and the lists.

#include "TerminalVenda.h"
#include "base/ErroConfiguracao.h"
#include "base/Mod_ICMP.h"
#include "partners/Clientes.h"
#include "partners/IdentificacaoCliente.h"
#include "support/Fixtures.h"
#include "salerecord/ReplicacaoTeste.h"
#include "support/LinhasBanco.h"

namespace lumivo::teste {
namespace {

// The ASSERT leaves just this helper: on a refused statement the test is marked failed, with the
// SQL and the driver's error in the message, but the caller goes on to its next line.
void executaSqlCliente(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// A probe whose echo never comes back.
class SondaMudaCliente : public Mod_ICMP::Sonda {
public:
    // Start-up succeeds, so what the window meets is a probe that runs and times out, not one that
    // could not be created.
    bool iniciar() override { return true; }
    // The timeout goes both into the reply and into the return value, so a caller that reads
    // either one sees the same failure.
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = Mod_ICMP::IP_REQ_TIMED_OUT;
        return r.status;
    }
    void finalizar() override {}
};

// What a cashier types, box by box; a null text is a box left alone.
struct DigitadoCliente {
    // digita touches the type box just when this differs from the window's current type, so a CPF
    // scenario leaves that box alone.
    QString tipo = QStringLiteral("CPF");
    // A default QString is null, which digita tells apart from an empty text: null skips the box,
    // while an empty non-null text would be written into it and clear it.
    QString documento, nome, endereco, numero, complemento, bairro, cep, telefone, email;
};

// The base customer for the scenarios: with every box complete it yields a CLIENTES row, so a test
// copies it and spoils one field to see the effect of that field alone. CEP and telephone are bare
// digits (8 and 10) because the masks add the punctuation.
DigitadoCliente completoCliente(const QString& documento) {
    DigitadoCliente d;
    d.documento = documento;
    d.nome = QStringLiteral("ANA PAULA SOUZA");
    d.endereco = QStringLiteral("RUA DAS FLORES");
    d.numero = QStringLiteral("120");
    d.complemento = QStringLiteral("CASA 2");
    d.bairro = QStringLiteral("CENTRO");
    d.cep = QStringLiteral("01310100");
    d.telefone = QStringLiteral("1132321000");
    d.email = QStringLiteral("ana@exemplo.com.br");
    return d;
}

// Gives each test a real server, the store's data in the globals and a way to open the window.
// digita is public and static because the sale test at the end of the file, which does not use
// this fixture, types its customer with it too.
class IdentificacaoClienteTeste : public ::testing::Test {
public:
    // The boxes typed in window order, each left as the focus moves on.
    static void digita(IdentificacaoCliente& l, const DigitadoCliente& d) {
        // The type goes first because it decides the document's mask. Leaving the type box can
        // also reset a window that already shows a customer, so an unchanged type is not touched.
        if (d.tipo != l.tipo()) {
            l.defineTipo(d.tipo);
            l.Cbo_Tipo_Doc_LostFocus();
        }
        l.defineDocumento(d.documento);
        // Leaving the document box runs the lookup on the server. It has to come before the other
        // boxes are typed, since a stored customer's values replace what the boxes hold. With a
        // mute server this is where the first of the two messages comes from.
        l.Msk_Cpf_Cnpj_LostFocus();
        // From here on a null text skips its box, so whatever the lookup loaded there stays.
        if (!d.nome.isNull())
            l.defineNome(d.nome);
        if (!d.endereco.isNull())
            l.defineEndereco(d.endereco);
        if (!d.numero.isNull())
            l.defineNumero(d.numero);
        if (!d.complemento.isNull())
            l.defineComplemento(d.complemento);
        if (!d.bairro.isNull())
            l.defineBairro(d.bairro);
        if (!d.cep.isNull())
            l.defineCep(d.cep);
        if (!d.telefone.isNull())
            l.defineTelefone(d.telefone);
        if (!d.email.isNull())
            l.defineEmail(d.email);
    }
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        // Held in an optional so that it can be built here, after the check above, and rebuilt for
        // each scenario in Cenarios.
        servidor.emplace();
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // server that did not come up.
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        EstadoGlobal& g = a.g;
        g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        g.ServidorBD = servidor->config();
        // The real echo to loopback (where no ICMP socket can be made the status stays 0).
        g.IPServidor = QStringLiteral("127.0.0.1");
        // The store's own data, which the window falls back on for state, city, CEP and codes when
        // the cashier gives none.
        g.EmitenteUF = QStringLiteral("SP");
        // The trailing blank is deliberate input: the tests expect "SÃO PAULO" from the window and
        // in the stored row, so the name has to be trimmed before it is shown or looked up in the
        // city list.
        g.EmitenteCidade = QStringLiteral("SÃO PAULO ");
        // Written with a hyphen alone, while the tests expect "01.310-100": the eight digits have
        // to be taken out and masked again.
        g.EmitenteCEP = QStringLiteral("01310-100");
        g.EmitenteCodigoUF = QStringLiteral("35");
        g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
    }

protected:
    // Opens a window as the sale would, ready for typing. The probe is swapped before Form_Load,
    // so a ping made at any later point already meets it. The window keeps a pointer to the
    // fixture's sondaMuda and so must not outlive the fixture.
    std::unique_ptr<IdentificacaoCliente> abre() {
        auto l = std::make_unique<IdentificacaoCliente>(a.ctx);
        if (muda)
            l->sonda = &sondaMuda;
        l->Form_Load();
        return l;
    }
    // Reads the table through the server's own connection, not through the globals, so it still
    // works when a test spoils a.g.ServidorBD. Columns are joined by "|" in SELECT order, and the
    // expected texts depend on that order; ID_CODIGO comes first so that callers can cut it off.
    QStringList clientes() {
        return linhasSql(servidor->banco(),
                         QStringLiteral("SELECT ID_CODIGO, Tipo_Cli, CPF, NOME, ENDERECO, Numero, Complemento, BAIRRO, "
                                        "CIDADE, UF, CEP, Telefone, Email, Cod_Cidade, Cod_UF, Cod_Pais, Pais, "
                                        "Data_Cadastro, STATUS FROM CLIENTES ORDER BY ID_CODIGO"));
    }

    AmbienteTeste a;
    std::optional<BancoServidor> servidor;
    SondaMudaCliente sondaMuda;
    // Read by abre at the moment of opening; changing it later does not affect a window already
    // open.
    bool muda = false;
};

const QString SemServidor = QStringLiteral("PDV sem comunicação com o Servidor de Banco de Dados!");

// ---- the scenarios of the window, from opening to Enter or Esc ----

struct CenarioCliente {
    // Goes into SCOPED_TRACE, so a failure inside the loop names its scenario.
    const char* nome;
    DigitadoCliente digitado;
    // Copied to the fixture's muda before the window opens; the database itself stays up, and just
    // the ping goes unanswered.
    bool semServidor;
    bool esc;
    // The texts of all the boxes shown from opening to closing, in order, those of the lookup
    // included.
    QStringList mensagens;
    // When false, the sale's lines, CEP and telephone below are not compared; the test checks
    // instead that the window kept what was typed.
    bool fechou;
    // The sale's customer afterwards: lines 1 to 5, the recipient's CEP and telephone.
    QStringList linhas;
    QString cep, fone;
    // The CLIENTES rows afterwards (ID_CODIGO left out).
    QStringList linhasServidor;
};

// Each scenario starts from a new server and cleared globals, types, presses Enter or Esc, and
// then compares messages, the sale's customer and the CLIENTES rows.
TEST_F(IdentificacaoClienteTeste, Cenarios) {
    // The day expected in Data_Cadastro is fixed, so the stored rows match just while the test
    // environment's date is this one.
    const QString hoje = QStringLiteral("2026-12-16");
    const QString fixo = QStringLiteral("(11)3232-1000");
    // Pads to n characters and, because of the final true, cuts a longer text to n.
    // "529.982.247-25" has 14 characters, so at 30 it gets 16 blanks.
    auto linha = [](const QString& t, int n) { return t.leftJustified(n, u' ', true); };
    // The customer is taken by value, so the change lands on a copy and the caller's data stays
    // whole.
    auto comTelefone = [](DigitadoCliente d, const char* fone) {
        d.telefone = QString::fromLatin1(fone);
        return d;
    };
    auto comCep = [](DigitadoCliente d, const char* cep) {
        d.cep = QString::fromLatin1(cep);
        return d;
    };
    DigitadoCliente cnpj = completoCliente(QStringLiteral("12345678000195"));
    cnpj.tipo = QStringLiteral("CNPJ");
    cnpj.nome = QStringLiteral("MERCADO BOA VISTA LTDA");
    // Copied after type and name are set, so the two bad variants differ from the good one in the
    // document alone; here just the last check digit is wrong, 6 in place of 5.
    DigitadoCliente cnpjErrado = cnpj;
    cnpjErrado.documento = QStringLiteral("12345678000196");
    DigitadoCliente cnpjZeros = cnpj;
    // Fourteen zeros satisfy the check-digit arithmetic (a sum of 0 gives digit 0), so this case
    // shows that the window refuses them by a rule of their own.
    cnpjZeros.documento = QStringLiteral("00000000000000");
    DigitadoCliente soDocumento;
    soDocumento.documento = QStringLiteral("52998224725");
    const QString linhaAna2 = linha(QStringLiteral("ANA PAULA SOUZA"), 40);
    // 25 characters of street, number and complement joined by single blanks, then 15 of padding.
    const QString linhaAna3 = linha(QStringLiteral("RUA DAS FLORES 120 CASA 2"), 40);
    // Two blanks part the district from the city; the receipt line is compared character by
    // character, so they matter.
    const QString linhaAna4 = linha(QStringLiteral("CENTRO  SÃO PAULO - SP"), 40);
    // The expected row without its key, so the leading 0 is Tipo_Cli for a CPF (a CNPJ has 1).
    // Document and CEP are stored with their punctuation. %1 takes the masked telephone, which is
    // what varies between the scenarios that use this row.
    const QString linhaServidorAna =
        QStringLiteral("0|529.982.247-25|ANA PAULA SOUZA|RUA DAS FLORES|120|CASA 2|CENTRO|SÃO PAULO|SP|01.310-100|%1|"
                       "ana@exemplo.com.br|3550308|35|1058|BRASIL|") +
        hoje + QStringLiteral("|ATIVO");

    // An incomplete box does not stop the sale, but it does stop the row. The nine digits
    // "113232100" are handed over as (00)0000-0000, and the CEP "20040" becomes the store's
    // 01.310-100; in both cases CLIENTES stays empty. A row is expected just where every box is
    // complete, the ping is answered and Enter is pressed. A wrong document is the one thing here
    // that keeps the window open.
    const QList<CenarioCliente> cenarios{
        {"CPF valido e Enter de imediato: consumidor final, nenhuma linha", soDocumento, false, false, {}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linha(QStringLiteral("CONSUMIDOR FINAL"), 40),
          linha(QStringLiteral("Endereco nao informado S/N "), 40),
          linha(QStringLiteral("Bairro nao informado  SÃO PAULO - SP"), 40), QStringLiteral("TELEFONE: (00)0000-0000")},
         QStringLiteral("01.310-100"), QStringLiteral("(00)0000-0000"), {}},
        {"todos os campos: linha inserida", completoCliente(QStringLiteral("52998224725")), false, false, {}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linhaAna2, linhaAna3, linhaAna4, QStringLiteral("TELEFONE: ") + fixo},
         QStringLiteral("01.310-100"), fixo, {linhaServidorAna.arg(fixo)}},
        {"CNPJ: linha 1 de 18 caracteres, Tipo_Cli 1", cnpj, false, false, {}, true,
         {linha(QStringLiteral("12.345.678/0001-95"), 30), linha(QStringLiteral("MERCADO BOA VISTA LTDA"), 40), linhaAna3,
          linhaAna4, QStringLiteral("TELEFONE: ") + fixo},
         QStringLiteral("01.310-100"), fixo,
         {QStringLiteral("1|12.345.678/0001-95|MERCADO BOA VISTA LTDA|RUA DAS FLORES|120|CASA 2|CENTRO|SÃO PAULO|SP|"
                         "01.310-100|(11)3232-1000|ana@exemplo.com.br|3550308|35|1058|BRASIL|") +
          hoje + QStringLiteral("|ATIVO")}},
        {"CPF com digitos errados", completoCliente(QStringLiteral("52998224726")), false, false,
         {QStringLiteral("CPF Inválido!")}, false, {}, {}, {}, {}},
        {"CNPJ com digitos errados", cnpjErrado, false, false, {QStringLiteral("CPF / CNPJ  Inválido!")}, false, {}, {}, {},
         {}},
        {"CNPJ de quatorze zeros", cnpjZeros, false, false, {QStringLiteral("CPF / CNPJ  Inválido!")}, false, {}, {}, {},
         {}},
        {"telefone de 9 digitos: falta, completado com zeros, nenhuma linha",
         comTelefone(completoCliente(QStringLiteral("52998224725")), "113232100"), false, false, {}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linhaAna2, linhaAna3, linhaAna4,
          QStringLiteral("TELEFONE: (00)0000-0000")},
         QStringLiteral("01.310-100"), QStringLiteral("(00)0000-0000"), {}},
        {"CEP de 5 digitos: falta, completado com o da loja, nenhuma linha",
         comCep(completoCliente(QStringLiteral("52998224725")), "20040"), false, false, {}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linhaAna2, linhaAna3, linhaAna4, QStringLiteral("TELEFONE: ") + fixo},
         QStringLiteral("01.310-100"), fixo, {}},
        {"celular de 11 digitos", comTelefone(completoCliente(QStringLiteral("52998224725")), "11987654321"), false,
         false, {}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linhaAna2, linhaAna3, linhaAna4,
          QStringLiteral("TELEFONE: (11)98765-4321")},
         QStringLiteral("01.310-100"), QStringLiteral("(11)98765-4321"),
         {linhaServidorAna.arg(QStringLiteral("(11)98765-4321"))}},
        {"servidor mudo: mensagem na busca e na gravacao, cliente entregue, nenhuma linha",
         completoCliente(QStringLiteral("52998224725")), true, false, {SemServidor, SemServidor}, true,
         {linha(QStringLiteral("529.982.247-25"), 30), linhaAna2, linhaAna3, linhaAna4, QStringLiteral("TELEFONE: ") + fixo},
         QStringLiteral("01.310-100"), fixo, {}},
        {"Esc depois de digitar: o cliente da venda fica vazio", completoCliente(QStringLiteral("52998224725")), false,
         true, {}, true, {QString(), QString(), QString(), QString(), QString()}, QString(), QString(), {}},
    };
    for (const CenarioCliente& c : cenarios) {
        SCOPED_TRACE(c.nome);
        // emplace destroys the previous server and builds a new one. Most scenarios use the same
        // CPF, so a row left by one would be found by the next one's lookup and change its result.
        servidor.emplace();
        ASSERT_TRUE(servidor->ok());
        // The window connects with this copy, which must be renewed along with the server.
        a.g.ServidorBD = servidor->config();
        // The results are cleared by hand because the globals live as long as the fixture; a value
        // left by the previous scenario could otherwise pass for one handed over by this one.
        a.g.ClienteCupom = {};
        a.g.ClienteSelecionado = 0;
        a.g.CodigoClienteCupom = 0;
        a.g.ConsumidorDocumento.clear();
        a.g.ConsumidorCEP.clear();
        a.g.ConsumidorFone.clear();
        a.msg.caixas.clear();
        // Has to precede abre, which reads it.
        muda = c.semServidor;
        auto l = abre();
        digita(*l, c.digitado);
        if (c.esc)
            l->Cmd_Cancelar_Click();
        else
            l->Cmd_Gravar_Click();
        // Covers the lookup and the save together: with the mute server each of them pings and
        // each shows the same message, hence two.
        EXPECT_EQ(a.msg.textos(), c.mensagens);
        EXPECT_EQ(l->fechado(), c.fechou);
        if (!c.fechou) {
            // Refused: nothing handed over, everything typed still there.
            EXPECT_EQ(a.g.ClienteSelecionado, 0);
            EXPECT_EQ(l->nome(), c.digitado.nome);
            EXPECT_EQ(l->documentoDigitos(), c.digitado.documento);
            // value(0) gives a default box when the list is empty, so a missing message fails the
            // comparison rather than reading past the end.
            EXPECT_EQ(a.msg.caixas.value(0).icone, Icone::Critico);
            EXPECT_EQ(a.msg.caixas.value(0).titulo, a.g.TituloSistema);
        } else {
            // Compares the first five lines, so ClienteCupom must hold at least that many. After
            // Esc they are expected empty.
            EXPECT_EQ(QStringList(a.g.ClienteCupom.begin(), a.g.ClienteCupom.begin() + 5), c.linhas);
            EXPECT_EQ(a.g.ConsumidorCEP, c.cep);
            EXPECT_EQ(a.g.ConsumidorFone, c.fone);
            // Esc closes the window as Enter does; this flag is what tells the sale whether a
            // customer was chosen.
            EXPECT_EQ(a.g.ClienteSelecionado, c.esc ? 0 : 1);
        }
        // section from field 1 drops ID_CODIGO, which the expected rows do not carry:
        // "7|0|529.982.247-25|..." becomes "0|529.982.247-25|...".
        QStringList semChave;
        for (const QString& r : clientes())
            semChave << r.section(u'|', 1);
        EXPECT_EQ(semChave, c.linhasServidor);
        // The customer's number is the stored row's, 0 with no row written.
        const QStringList r = clientes();
        EXPECT_EQ(a.g.CodigoClienteCupom, r.isEmpty() ? 0.0 : r.first().section(u'|', 0, 0).toDouble());
        // The municipality is checked in the mute-server scenario too, since the city list is
        // local and does not need the server.
        if (c.fechou && !c.esc) {
            EXPECT_EQ(a.g.ConsumidorCodigoMunicipio, "3550308") << "the store's city, found in the list";
        }
    }
}

// The same document again: the stored values replace what was typed, the row is updated, its
// document, kind and registration day kept, and the sale gets the row's number.
TEST_F(IdentificacaoClienteTeste, MesmoDocumentoOutraVez) {
    {
        // A first visit stores the row; the block closes this window before the row is altered, so
        // nothing it loaded can reach the second one.
        auto l = abre();
        digita(*l, completoCliente(QStringLiteral("52998224725")));
        l->Cmd_Gravar_Click();
    }
    const QSqlDatabase db = servidor->banco();
    // Alters the row behind the window's back so that stored and typed values differ: what shows
    // up later must have come from the table. The old date shows whether an update touches the
    // registration day, and the Null telephone whether an empty column wipes a box.
    executaSqlCliente(db, QStringLiteral("UPDATE CLIENTES SET Telefone = NULL, Data_Cadastro = DATE '2020-01-02', "
                                         "NOME = 'ANA P SOUZA', Complemento = 'FUNDOS'"));
    // Cleared so that the number checked at the end has to come from the second save.
    a.g.CodigoClienteCupom = 0;
    auto l = abre();
    l->defineDocumento(QStringLiteral("52998224725"));
    // digita is not used here because it types the name after the lookup; this one must be in the
    // box beforehand to see it replaced.
    l->defineNome(QStringLiteral("OUTRO NOME"));
    l->Msk_Cpf_Cnpj_LostFocus();
    EXPECT_EQ(l->situacao(), IdentificacaoCliente::Cadastrado);
    EXPECT_EQ(l->nome(), "ANA P SOUZA");
    EXPECT_EQ(l->complemento(), "FUNDOS");
    EXPECT_EQ(l->cepMostrado(), "01.310-100");
    EXPECT_EQ(l->telefoneMostrado(), "(__)____-____") << "a Null column keeps its box";
    // Edited after the lookup: the save looks again, and the stored name wins.
    l->defineNome(QStringLiteral("NOME EDITADO"));
    // Emptied on purpose: the lookup made by the save brings FUNDOS back, as it does the name.
    l->defineComplemento(QString());
    // This edit survives because the stored telephone is Null and so replaces nothing; it is the
    // one typed value that reaches the row.
    l->defineTelefone(QStringLiteral("11987654321"));
    l->Cmd_Gravar_Click();
    EXPECT_TRUE(l->fechado());
    EXPECT_EQ(a.g.ConsumidorNome, "ANA P SOUZA");
    const QStringList r = linhasSql(db, QStringLiteral("SELECT ID_CODIGO, Tipo_Cli, CPF, NOME, Complemento, Telefone, "
                                                       "Data_Cadastro FROM CLIENTES"));
    // One row means the save updated instead of inserting; being an ASSERT, it also guards the
    // r.first() calls below.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().section(u'|', 1),
              "0|529.982.247-25|ANA P SOUZA|FUNDOS|(11)98765-4321|2020-01-02");
    EXPECT_EQ(a.g.CodigoClienteCupom, r.first().section(u'|', 0, 0).toDouble());
    // The equality above would also hold with 0 on both sides; this rules that out.
    EXPECT_GT(a.g.CodigoClienteCupom, 0);
}

// A partly typed document is no key: nothing is found.
TEST_F(IdentificacaoClienteTeste, DocumentoIncompletoNaoEncontraEDocumentoVazioNaoFecha) {
    {
        // A complete customer is stored first, so that the seven digits typed below are the
        // beginning of a document that does exist.
        auto l = abre();
        digita(*l, completoCliente(QStringLiteral("52998224725")));
        l->Cmd_Gravar_Click();
    }
    // The first save left it at 1; without the reset the check at the end would say nothing about
    // the second window.
    a.g.ClienteSelecionado = 0;
    auto l = abre();
    l->defineDocumento(QStringLiteral("5299822"));
    l->Msk_Cpf_Cnpj_LostFocus();
    // Seven digits fill the mask from the left, and the open places stay as underscores.
    EXPECT_EQ(l->documentoMostrado(), "529.982.2__-__");
    EXPECT_EQ(l->situacao(), IdentificacaoCliente::NaoCadastrado);
    EXPECT_TRUE(l->nome().isEmpty());
    l->defineDocumento(QString());
    // With an empty document Enter does nothing visible: no message, no closing and no customer
    // handed over.
    l->Cmd_Gravar_Click();
    EXPECT_FALSE(l->fechado());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(a.g.ClienteSelecionado, 0);
    // Letters never reach a masked box.
    l->defineDocumento(QStringLiteral("12a3"));
    EXPECT_EQ(l->documentoDigitos(), "123");
}

// Changing the type after a customer was shown returns the window to its opening state, the
// new type and its mask kept.
TEST_F(IdentificacaoClienteTeste, TipoMudadoDepoisDaBusca) {
    {
        auto l = abre();
        digita(*l, completoCliente(QStringLiteral("52998224725")));
        l->defineUF(QStringLiteral("RJ"));
        // Leaving the state box is what loads that state's cities, so it must happen before a city
        // of RJ is set for its code to be found.
        l->Cbo_UF_LostFocus();
        l->defineCidade(QStringLiteral("RIO DE JANEIRO"));
        l->Cmd_Gravar_Click();
        EXPECT_EQ(a.g.ConsumidorCodigoMunicipio, "3304557");
    }
    auto l = abre();
    l->defineDocumento(QStringLiteral("52998224725"));
    // A new window opens with the store's SP; the lookup replaces it with the stored RJ, giving
    // the reset below something to undo.
    l->Msk_Cpf_Cnpj_LostFocus();
    EXPECT_EQ(l->uf(), "RJ");
    EXPECT_EQ(l->codigoMunicipio(), "3304557");
    l->defineTipo(QStringLiteral("CNPJ"));
    // Setting the type is not enough: the reset belongs to leaving the box, as a cashier would.
    l->Cbo_Tipo_Doc_LostFocus();
    EXPECT_EQ(l->tipo(), "CNPJ");
    EXPECT_EQ(l->mascaraDocumento(), MascaraCliente::CNPJ);
    EXPECT_EQ(l->documentoMostrado(), "__.___.___/____-__");
    EXPECT_TRUE(l->nome().isEmpty());
    EXPECT_EQ(l->uf(), "SP");
    EXPECT_EQ(l->cidade(), "SÃO PAULO");
    EXPECT_EQ(l->codigoUF(), "35");
    EXPECT_EQ(l->codigoMunicipio(), "3550308");
    EXPECT_EQ(l->situacao(), IdentificacaoCliente::NaoCadastrado);
    // With the name still blank the type changes alone.
    l->defineDocumento(QStringLiteral("12345678000195"));
    l->defineTipo(QStringLiteral("CPF"));
    l->Cbo_Tipo_Doc_LostFocus();
    // The 14 digits 12345678000195 pass to the CPF mask, which has 11 places: 12345678000 is shown
    // and 195 is cut.
    EXPECT_EQ(l->documentoMostrado(), "123.456.780-00");
}

// States and cities from the local lists: a state not listed keeps the codes, a city is taken
// from three typed characters and then picked.
TEST_F(IdentificacaoClienteTeste, EstadoECidade) {
    auto l = abre();
    // The 26 states and the Federal District.
    EXPECT_EQ(l->listaUF().size(), 27);
    EXPECT_EQ(l->listaUF().first(), "AC");
    EXPECT_TRUE(l->listaCidades().isEmpty()) << "empty until the state box is left";
    l->Cbo_UF_LostFocus();
    EXPECT_EQ(l->listaCidades(), (QStringList{"CAMPINAS", "GUARULHOS", "SANTOS", "SÃO PAULO"}));
    EXPECT_TRUE(l->cidade().isEmpty());
    EXPECT_FALSE(l->Cbo_Cidade_GotFocus()) << "the store's city comes back";
    EXPECT_EQ(l->cidade(), "SÃO PAULO");
    // Typing: three characters in upper case, then every key refused, Backspace included.
    l->defineCidade(QString());
    // KeyPress returns the character to insert and does not write it, so the loop appends it as
    // the box would: s, a, n become S, SA, SAN. The ASSERT comes before the dereference because a
    // refused key returns nothing.
    for (QChar c : QStringLiteral("san")) {
        const auto k = l->Cbo_Cidade_KeyPress(c);
        ASSERT_TRUE(k);
        l->defineCidade(l->cidade() + *k);
    }
    EXPECT_EQ(l->cidade(), "SAN");
    EXPECT_FALSE(l->Cbo_Cidade_KeyPress(u't'));
    EXPECT_FALSE(l->Cbo_Cidade_KeyPress(u'\b'));
    l->defineCidade(QStringLiteral("SANTOS")); // picked from the list
    // Document and city alone are enough to hand over the customer; the other boxes stay
    // untouched.
    l->defineDocumento(QStringLiteral("52998224725"));
    l->Cmd_Gravar_Click();
    EXPECT_EQ(a.g.ConsumidorCidade, "SANTOS");
    EXPECT_EQ(a.g.ConsumidorCodigoMunicipio, "3548500");

    // A state that is not listed keeps the previous codes; a city not among the state's keeps
    // the previous municipality.
    auto m = abre();
    m->defineUF(QStringLiteral("XX"));
    // XX brings no list of its own, so code 35 and the four SP cities remain.
    m->Cbo_UF_LostFocus();
    EXPECT_EQ(m->codigoUF(), "35");
    EXPECT_EQ(m->listaCidades().size(), 4);
    // The name goes to the sale as typed; just the municipality code falls back on the one held
    // before.
    m->defineCidade(QStringLiteral("CIDADE INVENTADA"));
    m->defineDocumento(QStringLiteral("52998224725"));
    m->Cmd_Gravar_Click();
    EXPECT_EQ(a.g.ConsumidorCodigoMunicipio, "3550308");
    EXPECT_EQ(a.g.ConsumidorCidade, "CIDADE INVENTADA");
}

// A write refused by the database after an answered ping: the database box (routine named, no
// connection text), the customer still handed to the sale, no number.
TEST_F(IdentificacaoClienteTeste, GravacaoRecusadaMostraCaixaDoBanco) {
    // The constraint hits the write alone: ping, connection and lookup still work, so the failure
    // has to come from the INSERT. The table is empty at this point, so no existing row can block
    // the ALTER.
    executaSqlCliente(servidor->banco(), QStringLiteral("ALTER TABLE CLIENTES ADD CONSTRAINT CK_Recusa CHECK (NOME <> 'RECUSADO')"));
    auto l = abre();
    DigitadoCliente d = completoCliente(QStringLiteral("52998224725"));
    d.nome = QStringLiteral("RECUSADO");
    digita(*l, d);
    l->Cmd_Gravar_Click();
    EXPECT_TRUE(l->fechado());
    // Exactly one box shows that the lookup passed silently; it also guards first() below.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    const Caixa& c = a.msg.caixas.first();
    EXPECT_EQ(c.titulo, "ERRO");
    EXPECT_EQ(c.icone, Icone::Critico);
    // Only the beginning and the end are compared, leaving the database's own text in between free
    // to vary.
    EXPECT_TRUE(c.texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!"))) << c.texto.toStdString();
    EXPECT_TRUE(c.texto.endsWith(QStringLiteral("Rotina: Frm_Cliente_Temporario.GravaCliente"))) << c.texto.toStdString();
    EXPECT_EQ(a.g.ConsumidorNome, "RECUSADO");
    EXPECT_EQ(a.g.ClienteSelecionado, 1);
    EXPECT_EQ(a.g.CodigoClienteCupom, 0);
    EXPECT_TRUE(clientes().isEmpty());
}

// A server that answers the ping but refuses the connection: the box says so without the
// server's address or login, and nothing is written.
TEST_F(IdentificacaoClienteTeste, ConexaoRecusadaNaoMostraEndereco) {
    // Just the database name and the login are spoiled. Host and IPServidor stay right, so the
    // ping is not what fails.
    a.g.ServidorBD.banco = QStringLiteral("banco_que_nao_existe_cli53");
    a.g.ServidorBD.usuario = QStringLiteral("usuario_secreto");
    auto l = abre();
    digita(*l, completoCliente(QStringLiteral("52998224725")));
    // The box is already there before any save, because digita leaves the document box and the
    // lookup tries to connect.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    const QString texto = a.msg.caixas.first().texto;
    EXPECT_TRUE(texto.contains(QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("banco_que_nao_existe_cli53")));
    EXPECT_FALSE(texto.contains(QStringLiteral("usuario_secreto")));
    EXPECT_FALSE(texto.contains(a.g.ServidorBD.host));
    l->Cmd_Gravar_Click();
    EXPECT_TRUE(l->fechado());
    EXPECT_EQ(a.g.ConsumidorNome, "ANA PAULA SOUZA") << "handed over all the same";
    // Read through the server object, whose own settings were not spoiled, so the table can still
    // be checked.
    EXPECT_TRUE(clientes().isEmpty());
}

// Digits fill the mask from the left: open places show "_" and surplus digits are dropped, as with
// the twelfth in "529982247251". telefone(9) and telefone(10) give the same layout with four
// digits before the hyphen, while telefone(11) gives five.
TEST(MascaraCliente, DigitosNaMascara) {
    struct Caso {
        const char* digitos;
        QString mascara;
        const char* mostrado;
    };
    for (const Caso& c : {Caso{"", MascaraCliente::CPF, "___.___.___-__"},
                          Caso{"52998224725", MascaraCliente::CPF, "529.982.247-25"},
                          Caso{"529982247251", MascaraCliente::CPF, "529.982.247-25"},
                          Caso{"12345678000195", MascaraCliente::CNPJ, "12.345.678/0001-95"},
                          Caso{"013101", MascaraCliente::CEP, "01.310-1__"},
                          Caso{"113232100", MascaraCliente::telefone(9), "(11)3232-100_"},
                          Caso{"1132321000", MascaraCliente::telefone(10), "(11)3232-1000"},
                          Caso{"11987654321", MascaraCliente::telefone(11), "(11)98765-4321"}})
        EXPECT_EQ(MascaraCliente::mostra(QString::fromLatin1(c.digitos), c.mascara), QString::fromLatin1(c.mostrado));
    // The way back: parentheses, blank and hyphen go, and the digits keep their order.
    EXPECT_EQ(MascaraCliente::digitos(QStringLiteral("(11) 98765-4321")), "11987654321");
}

} // namespace
} // namespace lumivo::teste

namespace lumivo::teste {
namespace {

// A sale whose customer was identified with Alt+Space, sold and paid from the keys, closed and
// copied to the test server: the customer's row gets the day and the value of that purchase.
TEST(IdentificacaoClienteVenda, VendaCopiadaCarimbaAUltimaCompraDoCliente) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    TerminalVenda t("NFC-e", dispositivo(QStringLiteral("NFC-e")));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    // The store's data is repeated because this test does not use the fixture that fills it in.
    g.EmitenteUF = QStringLiteral("SP");
    g.EmitenteCidade = QStringLiteral("SÃO PAULO");
    g.EmitenteCEP = QStringLiteral("01310-100");
    g.EmitenteCodigoUF = QStringLiteral("35");
    g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
    SondaFixa sonda;
    // The probe is captured by reference, so the sale must reach this step while the test body is
    // still running, as it does in paga below.
    t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
    // Stands in for the dialog that Alt+Space opens: it runs the same logic to the end at once,
    // with no one at the keyboard, on the terminal's own context so that the sale sees the result.
    t.teclas.janelas.Frm_Cliente_Temporario = [&t] {
        IdentificacaoCliente l(t.a.ctx);
        l.Form_Load();
        IdentificacaoClienteTeste::digita(l, completoCliente(QStringLiteral("52998224725")));
        l.Cmd_Gravar_Click();
    };
    int k = CodigosTecla::Espaco;
    t.teclas.Form_KeyDown(k, CodigosTecla::Alt);
    // Without a customer handed over and a stored row's number, the rest of the test would have
    // nothing to stamp, so both are fatal.
    ASSERT_EQ(g.ClienteSelecionado, 1);
    ASSERT_GT(g.CodigoClienteCupom, 0);
    // A second customer with another document: its row must stay as it was.
    executaSqlCliente(servidor.banco(), QStringLiteral("INSERT INTO CLIENTES (CPF, NOME) VALUES ('111.444.777-35', 'OUTRO')"));

    t.teclas.RoteiroTeste1();
    t.paga(g.TeclaF1, QStringLiteral("5000"));
    // Checked before the server is read: if the copy step did not run, the queries below would
    // fail without showing why.
    ASSERT_TRUE(t.eventos.contains(QStringLiteral("Sincroniza_Rede"))) << t.eventos.join(u'|').toStdString();

    // The document travels with its punctuation, the same text held in CLIENTES.CPF.
    EXPECT_EQ(linhasSql(servidor.banco(), QStringLiteral("SELECT Doc FROM Tb_Cupom")), QStringList{"529.982.247-25"});
    // The CAST makes the value arrive as text, so "32.10" is compared with both decimals. It is
    // the value of the purchase, not the 5000 typed as payment. The second customer's NULLs show
    // that the update was limited to the buyer's row.
    EXPECT_EQ(linhasSql(servidor.banco(), QStringLiteral("SELECT CPF, Data_Compra, CAST(Valor_Compra AS VARCHAR(20)) FROM CLIENTES ORDER BY ID_CODIGO")),
              (QStringList{"529.982.247-25|2026-12-16|32.10", "111.444.777-35|NULL|NULL"}));
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(u'|').toStdString();
}

} // namespace
} // namespace lumivo::teste
