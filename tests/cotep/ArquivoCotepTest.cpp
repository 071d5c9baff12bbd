// The COTEP period file: a hand-computed golden file (an accented company name, two units, a
// product without stock) byte for byte up to the EAD line,
// checked by the EFD checker and by openssl; the refusals in their order; every early end leaves
// no file, the staging empty and the cursors back; suppliers and CFOPs; the reference tables;
// the inventory's examples.
#include "cotep/ArquivoCotep.h"

#include "base/ParametrosBD.h"
#include "cotep/VerificaEfd.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "support/Fixtures.h"
#include "sintegra/VendasPeriodoDialogo.h"
#include "support/VendaTeste.h"

#include <QDir>
#include <QFile>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace arquivo_cotep {

using namespace lumivo;
using namespace lumivo::teste;
using lumivo::teste::ead::chave;
using lumivo::teste::ead::conferirAssinatura;
// A using-declaration cannot rename a function, so a constant pointer gives it the shorter name
// used below.
constexpr auto ler = &lumivo::teste::ead::lerArquivo;
using lumivo::teste::efd::verificaEfd;

// Both end days belong to the period: movements dated on either of them are expected in the file,
// and the tests use 30 November as a day outside it.
const QDate kInicio(2026, 12, 1), kFim(2026, 12, 15);
// The name is the report number LAU1234, then the clock's date 16122026 and time 090000. Neither
// the period nor the printer's own date goes into it, so a change to the clock in AmbienteCotep
// changes this name.
const char* const kNome = "LAU123416122026090000.TXT";

// Computed by hand from the public layout and the rows below (UTF-8 here, Latin-1 in the file).
const char* const kDourado[] = {
    "|0000|004|0|01122026|15122026|Padaria São João Ltda|11222333000181||SP|110042490114|3550308|12345||A|1|",
    "|0001|0|",
    "|0005|Padaria São João|01001000|Rua das Acácias|123|Loja 2|Centro|11999998888|1133334444|contato@padaria.com.br|",
    "|0100|JOSÉ CONTADOR|12345678909|SP123456O7||01310100|AV PAULISTA|1000||BELA VISTA|1132323232|1132323233|"
    "jose@contab.com.br|3550308|",
    "|0190|KG|KILO GRAMA|",
    "|0190|UN|UNIDADE|",
    "|0200|00000000000555|QUEIJO MINAS|00000000000555|00000000000555|KG|00|04069090||||17,50|",
    "|0200|00000000000789|PAO FRANCES|00000000000789|00000000000789|UN|99|||||0,00|",
    "|0200|00000000001001|CAFÉ 500G|00000000001001|00000000001001|UN|00|09012100||||12,00|",
    "|0990|10|",
    "|C001|1|",
    "|C990|2|",
    "|D001|1|",
    "|D990|2|",
    "|E001|1|",
    "|E990|2|",
    "|G001|1|",
    "|G990|2|",
    "|H001|0|",
    "|H005|15122026|29,90|",
    "|H010|00000000000555|KG|2,500|4,000000|10,00|0||||",
    "|H010|00000000001001|UN|10,000|1,990000|19,90|0||||",
    "|H990|5|",
    "|1001|1|",
    "|1990|2|",
    "|9001|0|",
    "|9900|0000|1|",
    "|9900|0001|1|",
    "|9900|0005|1|",
    "|9900|0100|1|",
    "|9900|0190|2|",
    "|9900|0200|3|",
    "|9900|0990|1|",
    "|9900|C001|1|",
    "|9900|C990|1|",
    "|9900|D001|1|",
    "|9900|D990|1|",
    "|9900|E001|1|",
    "|9900|E990|1|",
    "|9900|G001|1|",
    "|9900|G990|1|",
    "|9900|H001|1|",
    "|9900|H005|1|",
    "|9900|H010|2|",
    "|9900|H990|1|",
    "|9900|1001|1|",
    "|9900|1990|1|",
    "|9900|9001|1|",
    "|9900|9900|25|",
    "|9900|9990|1|",
    "|9900|9999|1|",
    "|9990|28|",
    "|9999|53|",
};

// The lines carry their own totals, so a new record changes several of them. 0990 counts one each
// of 0000, 0001, 0005 and 0100, two 0190, three 0200 and itself: 10. Block 9 has 9001, twenty-five
// 9900 lines, 9990 and 9999: 28. All blocks together give 10 + 2 + 2 + 2 + 2 + 5 + 2 + 28 = 53.
QByteArray dourado() {
    QByteArray b;
    for (const char* l : kDourado)
        b += QString::fromUtf8(l).toLatin1() + "\r\n";
    return b;
}

// Cuts at the last line that starts with EAD. Adding 2 keeps the line end before it, which belongs
// to the last body line, so the result can be compared with dourado(). Without such a line the
// whole content comes back.
QByteArray semEad(const QByteArray& arquivo) {
    const qsizetype i = arquivo.lastIndexOf("\r\nEAD");
    return i < 0 ? arquivo : arquivo.left(i + 2);
}

// Returns the first differing line, counted from 1, or an empty text when there is none. Past the
// end of the shorter list value(i) gives an empty array, so the two sides may differ in length.
std::string diferenca(const QByteArray& obtido, const QByteArray& esperado) {
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() +
                   "\n esperada: " + e.value(i).toStdString();
    return {};
}

// Quantity and price travel as text, so the decimals reach the database as written, with no
// floating-point step in between. The ST stored here is a fixed '01'; the rate in the 0200 line
// comes from Tb_75 instead, which is why product 555 shows 17,50.
void produto(const QSqlDatabase& db, qint64 codigo, const char* abreviacao, const char* un, const QVariant& tipo,
             const QVariant& ncm, const char* qd, const char* preco) {
    executaSql(db,
               QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, UN, DEP, PRECO, QD, Tipo_Prod, "
                              "Cod_NCM) VALUES (?, ?, ?, '01', ?, 1, ?, ?, ?, ?)"),
               {codigo, QString::fromUtf8(abreviacao), QString::fromUtf8(abreviacao), QString::fromUtf8(un),
                QString::fromLatin1(preco), QString::fromLatin1(qd), tipo, ncm});
}

// Rows as Prepara_Tb_75 leaves them: the code and the rate text the files print.
void estagia(const QSqlDatabase& db, std::initializer_list<std::pair<qint64, const char*>> codigos) {
    for (const auto& [codigo, st] : codigos)
        executaSql(db, QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (?, ?)"), {codigo, QString::fromLatin1(st)});
}

// A failed query gives -1, so a table that cannot be read does not pass for an empty one.
qint64 contaTb75(const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_75")) && q.next() ? q.value(0).toLongLong() : -1;
}

// The accountant's row as Frm_Contador stores it.
void contador(const QSqlDatabase& db, const QVariantMap& trocas = {}) {
    // The CRC has punctuation that the 0100 line drops: SP-123.456/O-7 becomes SP123456O7. CNPJ
    // and COMPL are null because the file accepts an accountant without them and leaves both
    // fields empty.
    QVariantMap c{{QStringLiteral("NOME"), QStringLiteral("JOSÉ CONTADOR")},
                  {QStringLiteral("CPF"), QStringLiteral("12345678909")},
                  {QStringLiteral("CRC"), QStringLiteral("SP-123.456/O-7")},
                  {QStringLiteral("CNPJ"), QVariant()},
                  {QStringLiteral("ENDERECO"), QStringLiteral("AV PAULISTA")},
                  {QStringLiteral("NUMERO"), QStringLiteral("1000")},
                  {QStringLiteral("COMPL"), QVariant()},
                  {QStringLiteral("BAIRRO"), QStringLiteral("BELA VISTA")},
                  {QStringLiteral("COD_UF"), QStringLiteral("3550308")},
                  {QStringLiteral("UF"), QStringLiteral("SP")},
                  {QStringLiteral("CEP"), QStringLiteral("01310100")},
                  {QStringLiteral("FONE"), QStringLiteral("1132323232")},
                  {QStringLiteral("FAX"), QStringLiteral("1132323233")},
                  {QStringLiteral("EMAIL"), QStringLiteral("jose@contab.com.br")}};
    // insert replaces the value under a key that is already there, so a test names just the
    // columns it wants changed.
    for (auto it = trocas.cbegin(); it != trocas.cend(); ++it)
        c.insert(it.key(), it.value());
    // A map returns keys and values in the same key order, so each bound value lines up with its
    // column.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Contador (%1) VALUES (%2)")
                   .arg(c.keys().join(u','), QStringList(c.size(), QStringLiteral("?")).join(u',')),
               c.values());
}

// The connection step set in the constructor holds a pointer to this object. A copy would go on
// counting in the original, so the tests build it in place and hand it around by reference.
struct AmbienteCotep {
    AmbienteCotep() {
        EstadoGlobal& g = a.g;
        // The modulus goes into the global state and the exponent into the vault, both from one
        // test key. The golden test checks the signature with that same key, so the two must stay
        // a pair.
        const auto& k = chave();
        g.ChavePublicaEAD = k.modulo;
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.DesenvolvedorResponsavel = QStringLiteral("Lumivo Sistemas");
        g.TecnologiaECF = QStringLiteral("BEMATECH"); // the signing library of the printer's maker
        g.NumeroLaudo = QStringLiteral("LAU1234");
        // The company fields hold outer blanks and punctuation on purpose. The 0000 line must show
        // the name trimmed and the CNPJ 11.222.333/0001-81 as 11222333000181, while these
        // originals stay unchanged in the state.
        g.EmitenteRazaoSocial = QStringLiteral("  Padaria São João Ltda ");
        g.EmitenteCNPJ = QStringLiteral("11.222.333/0001-81");
        g.EmitenteIE = QStringLiteral(" 110.042.490.114");
        g.EmitenteIM = QStringLiteral("12345");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
        g.EmitenteNomeFantasia = QStringLiteral("Padaria São João ");
        g.NomeFantasia = QStringLiteral("PADARIA DO RODAPE"); // the receipt header's, not the company's
        g.EmitenteCEP = QStringLiteral("01001-000");
        g.EmitenteEndereco = QStringLiteral("Rua das Acácias");
        g.EmitenteNumero = QStringLiteral("123");
        g.EmitenteComplemento = QStringLiteral("Loja 2");
        g.EmitenteBairro = QStringLiteral("Centro");
        g.EmitenteFone = QStringLiteral("(11) 99999-8888");
        g.EmitenteFax = QStringLiteral("(11) 3333-4444");
        g.EmitenteEmailResponsavel = QStringLiteral("contato@padaria.com.br");
        // Differs from the test clock, so the golden test can tell that a run leaves the printer's
        // date and time untouched.
        g.DataECF = QStringLiteral("01/01/2026");
        g.HoraECF = QStringLiteral("08:00:00");
        // A short ST code is looked up in these slots. The tests that set ST to '09' count on slot
        // 9 having no rate, so filling it would turn their refusals into generated files.
        for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T12,00"}})
            EXPECT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
        // The day after the period ends, which keeps the date in the file name apart from the
        // dates in the 0000 line.
        a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        // Counts the calls instead of connecting. The tests expect exactly one per run, even when
        // the run is refused.
        etapas.ConectaBancos = [this](Contexto&) { ++conexoes; };
        // Does nothing, so the company fields stay as set here or as a test changed them before
        // the run.
        etapas.LeEmitente = [](Contexto&) {};
    }
    QSqlDatabase local() const { return a.pasta.banco(); }
    QString caminho() const { return a.pasta.arquivo(QString::fromLatin1(kNome)); }
    // Temporary and hidden names are listed as well, so a leftover staging file shows up in the
    // comparison. Names that start with a dot need the Hidden flag to be listed.
    QStringList arquivos() const {
        return QDir(a.pasta.caminho()).entryList({QStringLiteral("*.TXT"), QStringLiteral("*.tmp"), QStringLiteral(".*")},
                                                  QDir::Files | QDir::Hidden);
    }
    // Uses etapas as it stands at the call, so a test replaces a step or changes rows before this.
    PAF::ResultadoVendasPeriodo rodar() { return PAF::Vendas_Periodo_Ato_Cotepe_09_08(a.ctx, kInicio, kFim, etapas); }
    // Network mode with this server answering every check and this data folder.
    void emRede(const BancoServidor& srv, const PastaDados& dados) {
        // The state starts at 0 and the check step below writes 0 again, so the server counts as
        // reachable however often the run asks.
        a.g.ModoRede = true;
        a.g.StatusServidor = 0;
        a.g.ServidorBD = srv.config();
        a.g.PathDados = dados.caminho();
        etapas.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 0; };
    }

    // These rows stand behind the golden file, so a change here needs a new hand computation
    // there. H005 is 2,500 x 4,00 + 10,000 x 1,99 = 10,00 + 19,90 = 29,90.
    void periodo() {
        const QSqlDatabase db = local();
        contador(db);
        produto(db, 555, "QUEIJO MINAS", "KG", QStringLiteral("MERCADORIA PARA REVENDA"), QStringLiteral("04069090"),
                "2.500", "4.00");
        // The bar in the name is the file's field separator, so the 0200 line must show a blank in
        // its place. With no stock, the product gets a 0200 line but no H010.
        produto(db, 789, "PAO|FRANCES", "UN", QStringLiteral("OUTRAS"), QVariant(), "0", "3.50");
        produto(db, 1001, "CAFÉ 500G", "UN", QVariant(), QStringLiteral("09012100"), "10.000", "1.99");
        // Has stock but no row in Tb_75, so its absence from the file shows that the staged codes
        // choose the products.
        produto(db, 2002, "NAO ESTAGIADO", "UN", QVariant(), QVariant(), "1.000", "1.00");
        // 1750 prints as 17,50 and 1200 as 12,00. The F with blanks around it prints as 0,00.
        estagia(db, {{555, "1750"}, {789, " F "}, {1001, "1200"}});
    }

    AmbienteTeste a;
    PAF::EtapasCotep etapas;
    int conexoes = 0;
};

TEST(ArquivoCotep, DouradoAssinadoEConferido) {
    AmbienteCotep p;
    p.periodo();
    const auto r = p.rodar();
    ASSERT_TRUE(r.gerado) << p.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(r.caminho, p.caminho());
    const QByteArray arquivo = ler(p.caminho());
    const QByteArray corpo = semEad(arquivo);
    // The body is compared apart from the EAD line, whose content depends on the key. On failure
    // diferenca points at the first differing line instead of leaving two long byte arrays to
    // read.
    EXPECT_EQ(corpo, dourado()) << diferenca(corpo, dourado());
    const auto efd = verificaEfd(arquivo);
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    EXPECT_EQ(efd.ead.size(), 259);
    {
        LUMIVO_EXIGE_OPENSSL();
        EXPECT_EQ(conferirAssinatura(arquivo, chave()), "");
    }
    EXPECT_EQ(p.a.msg.textos(),
              QStringList{QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + QDir::toNativeSeparators(p.caminho())});
    EXPECT_EQ(p.a.status.historico, QStringList{QStringLiteral("OK")});
    // One name in the list means that nothing from the staging is left beside the signed file.
    EXPECT_EQ(p.arquivos(), QStringList{QString::fromLatin1(kNome)});
    EXPECT_EQ(contaTb75(p.local()), 0);
    EXPECT_EQ(p.conexoes, 1);
    // The shared company record and the printer's date and time stay as they were.
    EXPECT_EQ(p.a.g.EmitenteRazaoSocial, QStringLiteral("  Padaria São João Ltda "));
    EXPECT_EQ(p.a.g.EmitenteCNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(p.a.g.EmitenteIE, QStringLiteral(" 110.042.490.114"));
    EXPECT_EQ(p.a.g.EmitenteCodigoMunicipio, QStringLiteral("3550308"));
    EXPECT_EQ(p.a.g.DataECF, QStringLiteral("01/01/2026"));
    EXPECT_EQ(p.a.g.HoraECF, QStringLiteral("08:00:00"));
}

// The refusals come before any file, in their order; each leaves an earlier file alone.
TEST(ArquivoCotep, RecusasNaOrdem) {
    struct Caso {
        const char* nome;
        std::function<void(AmbienteCotep&)> prepara;
        const char* mensagem;
    };
    // A column name cannot be a bound value, so it is put into the statement text. The inner
    // function keeps just the pointer, which is fine for the string literals passed here.
    const auto semColuna = [](const char* coluna) {
        return [coluna](AmbienteCotep& p) {
            executaSql(p.local(), QStringLiteral("UPDATE Tb_Contador SET %1 = NULL").arg(QLatin1String(coluna)));
        };
    };
    // The first three cases break more than one thing at once, so the message shows which check
    // comes first: the accountant's row, then the company's CNPJ, then its municipality code, and
    // last the accountant's own fields.
    const std::vector<Caso> casos{
        {"sem contador e sem empresa",
         [](AmbienteCotep& p) {
             executaSql(p.local(), QStringLiteral("DELETE FROM Tb_Contador"));
             p.a.g.EmitenteCNPJ.clear();
             p.a.g.EmitenteCodigoMunicipio.clear();
         },
         "Favor Cadastrar Contador !"},
        {"sem CNPJ da empresa",
         [](AmbienteCotep& p) {
             // A CNPJ of blanks counts as empty. The municipality and the CPF are broken too, yet
             // the message must be about the company.
             p.a.g.EmitenteCNPJ = QStringLiteral("  ");
             p.a.g.EmitenteCodigoMunicipio.clear();
             executaSql(p.local(), QStringLiteral("UPDATE Tb_Contador SET CPF = NULL"));
         },
         "Favor verificar Cadastro do estabelecimento !"},
        {"sem código do município",
         [](AmbienteCotep& p) {
             p.a.g.EmitenteCodigoMunicipio.clear();
             executaSql(p.local(), QStringLiteral("UPDATE Tb_Contador SET CPF = NULL"));
         },
         "Contador não Cadastrado !"},
        {"nome nulo", semColuna("NOME"), "Erro no cadastro do Contador !"},
        {"CPF nulo", semColuna("CPF"), "Erro no cadastro do Contador !"},
        {"CRC nulo", semColuna("CRC"), "Erro no cadastro do Contador !"},
        {"CEP nulo", semColuna("CEP"), "Erro no cadastro do Contador !"},
        {"fone nulo", semColuna("FONE"), "Erro no cadastro do Contador !"},
        {"fax nulo", semColuna("FAX"), "Erro no cadastro do Contador !"},
        {"CPF em branco",
         [](AmbienteCotep& p) { executaSql(p.local(), QStringLiteral("UPDATE Tb_Contador SET CPF = '   '")); },
         "Erro no cadastro do Contador !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment for each case, because prepara changes rows and state that would reach
        // the cases after it.
        AmbienteCotep p;
        p.periodo();
        c.prepara(p);
        const auto r = p.rodar();
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(p.a.msg.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        // value(0) gives a default box when the list is empty, so a case without a message fails
        // its check and the loop can go on.
        EXPECT_EQ(p.a.msg.caixas.value(0).icone, Icone::Critico);
        EXPECT_EQ(p.a.msg.caixas.value(0).titulo, QStringLiteral("Lumivo PDV"));
        EXPECT_EQ(p.arquivos(), QStringList());
        // periodo staged three rows, so a count of 0 shows that a refused run empties the table as
        // well. Another run needs them staged again.
        EXPECT_EQ(contaTb75(p.local()), 0);
        EXPECT_EQ(p.conexoes, 1);
    }
}

// Every early end after the file is begun: its one message, no new file (an earlier one of the
// name intact, nothing unsigned beside it), never "OK", Tb_75 empty and the cursors put back.
TEST(ArquivoCotep, FinsAntecipadosNaoDeixamArquivo) {
    struct Caso {
        const char* nome;
        std::function<void(AmbienteCotep&)> prepara;
        QString mensagem;
        Icone icone;
        // The title varies by case: the notice about an empty period carries
        // DesenvolvedorResponsavel and the errors carry TituloSistema.
        QString titulo;
    };
    const std::vector<Caso> casos{
        {"servidor mudo depois do 0100",
         [](AmbienteCotep& p) {
             p.a.g.ModoRede = true;
             p.a.g.StatusServidor = 11010; // the accountant comes from the local copy
             // Later checks must give the same answer, or the run would find the server back and
             // go on past the point this case is about.
             p.etapas.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 11010; };
         },
         QStringLiteral("Sem Comunicação com o Servidor !"), Icone::Critico, QStringLiteral("Lumivo PDV")},
        {"sem produto no período", [](AmbienteCotep& p) { executaSql(p.local(), QStringLiteral("DELETE FROM Tb_75")); },
         QStringLiteral("Não existe informações para o período! "), Icone::Informacao, QStringLiteral("Lumivo Sistemas")},
        // A product deleted after its sale or invoice: 0200 cannot declare the code block C names.
        {"produto apagado depois do movimento",
         [](AmbienteCotep& p) {
             // The normal rows go first, so the one staged code has no row in PRODUTOS. Its rate
             // of 1800 is valid, which leaves the absent product as the sole reason to stop.
             executaSql(p.local(), QStringLiteral("DELETE FROM Tb_75"));
             estagia(p.local(), {{4242, "1800"}});
         },
         QStringLiteral("Registro 0200: produto 4242 do movimento do período não está cadastrado. Arquivo não gerado."),
         Icone::Critico, QStringLiteral("Lumivo PDV")},
        {"assinatura recusada",
         [](AmbienteCotep& p) { EXPECT_TRUE(p.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), QStringLiteral("12"))); },
         QStringLiteral("Erro ao Assinar Arquivo !"), Icone::Critico, QStringLiteral("Lumivo PDV")},
        {"alíquota sem cadastro", [](AmbienteCotep& p) { executaSql(p.local(), QStringLiteral("UPDATE Tb_75 SET ST = '09'")); },
         QStringLiteral("Registro 0200, produto 555: situação tributária \"09\" sem alíquota cadastrada."), Icone::Critico,
         QStringLiteral("Lumivo PDV")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteCotep p;
        p.periodo();
        c.prepara(p);
        // A file with known content under the very name the run would use. If the run emptied,
        // replaced or removed it before signing succeeded, the checks below would show it.
        QFile anterior(p.caminho());
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("ANTERIOR\r\n");
        anterior.close();
        const auto r = p.rodar();
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(p.a.msg.textos(), QStringList{c.mensagem});
        EXPECT_EQ(p.a.msg.caixas.value(0).icone, c.icone);
        EXPECT_EQ(p.a.msg.caixas.value(0).titulo, c.titulo);
        EXPECT_EQ(p.a.status.historico, QStringList());
        EXPECT_EQ(ler(p.caminho()), QByteArray("ANTERIOR\r\n"));
        EXPECT_EQ(p.arquivos(), QStringList{QString::fromLatin1(kNome)});
        EXPECT_EQ(contaTb75(p.local()), 0);
        EXPECT_EQ(p.conexoes, 1);
    }
}

// Suppliers by their 14 digits (once each, registered ones only) and the purchase items' CFOPs;
// a municipality code of six digits gets its leading zero in 0000 and 0100.
TEST(ArquivoCotep, FornecedoresENaturezas) {
    AmbienteCotep p;
    p.periodo();
    p.a.g.EmitenteCodigoMunicipio = QStringLiteral("355030");
    const QSqlDatabase db = p.local();
    // Notes 1 and 2 are the same supplier, since 1234567000189 is padded to 01234567000189, so one
    // 0150 line is due. Note 3 names a supplier that is not registered, and note 4 falls before
    // the period.
    for (const auto& [nf, cnpj, dia] :
         {std::tuple{1, "01234567000189", kInicio}, std::tuple{2, "1234567000189", kFim},
          std::tuple{3, "99888777000166", kFim}, std::tuple{4, "55444333000122", QDate(2026, 11, 30)}})
        executaSql(db, QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, Data, Status) VALUES (?, ?, ?, 'NORMAL')"),
                   {nf, QString::fromLatin1(cnpj), dia});
    // The bar in the name must come out as a blank and the null columns as empty fields. The
    // country is not given here, yet the line is expected to carry 1058.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS, IE, Cod_Municipio, Endereco, Numero, Complemento, "
                              "Bairro, Suframa) VALUES ('01234567000189', 'DISTRIBUIDORA PIÇARRA|LTDA', '123456789', "
                              "'5208707', 'RUA 1', NULL, NULL, 'SETOR SUL', NULL)"));
    // This supplier is registered, but its one note is from 30 November, so it must not add a
    // second 0150 line.
    executaSql(db, QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS, IE, Cod_Municipio, Endereco, Bairro, Cod_Pais) "
                                  "VALUES ('55444333000122', 'FORA DO PERIODO', '1', '1', 'R', 'B', 1058)"));
    // All four items belong to note 1, dated 1 December. 2403 is therefore expected although its
    // own date is outside the period, 1102 appears once despite two items, and 5999 gets an empty
    // description.
    for (const auto& [cfop, dia] : {std::pair{"1102", kInicio}, std::pair{"5999", kFim}, std::pair{"1102", kFim},
                                    std::pair{"2403", QDate(2026, 11, 30)}})
        executaSql(db, QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, Codigo, CFOP) VALUES (1, '01234567000189', ?, 555, ?)"),
                   {dia, QString::fromLatin1(cfop)});
    // A supplier of the period not registered: C100 would name a participant 0150 lacks.
    EXPECT_FALSE(p.rodar().gerado);
    EXPECT_EQ(p.a.msg.textos(), QStringList{QStringLiteral("Registro 0150: fornecedor 99888777000166 das notas de "
                                                           "entrada do período não está cadastrado. Arquivo não gerado.")});
    EXPECT_EQ(p.arquivos(), QStringList());
    p.a.msg.caixas.clear();
    // With this note gone, the suppliers left in the period are all registered and the second run
    // can finish.
    executaSql(db, QStringLiteral("DELETE FROM Tb_Entrada WHERE NF = 3"));
    // The refused run emptied Tb_75, so the same three rows are staged once more.
    executaSql(db, QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (555, '1750'), (789, ' F '), (1001, '1200')"));
    const auto r = p.rodar();
    ASSERT_TRUE(r.gerado) << p.a.msg.textos().join(u'|').toStdString();
    const auto efd = verificaEfd(ler(p.caminho()));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    const auto f = efd.doTipo(QStringLiteral("0150"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].join(u'|'), QStringLiteral("0150|01234567000189|DISTRIBUIDORA PIÇARRA LTDA|1058|01234567000189||"
                                              "123456789|5208707||RUA 1|||SETOR SUL"));
    // The natures of the items of the period's invoices (C100 chooses them by the invoice's date).
    const auto n = efd.doTipo(QStringLiteral("0400"));
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].join(u'|'), QStringLiteral("0400|1102|Compra para comercialização"));
    EXPECT_EQ(n[1].at(1), QStringLiteral("2403"));
    EXPECT_EQ(n[2].join(u'|'), QStringLiteral("0400|5999|"));
    // The golden file's 10 lines plus one 0150 and three 0400.
    EXPECT_EQ(efd.doTipo(QStringLiteral("0990")).at(0).at(1), QStringLiteral("14"));
    EXPECT_EQ(efd.doTipo(QStringLiteral("0000")).at(0).at(10), QStringLiteral("0355030"));
    // Index 0 is the record code, so 13 is the last field of 0100. The accountant's row holds
    // 3550308, so the value expected here shows that the company's code is used.
    EXPECT_EQ(efd.doTipo(QStringLiteral("0100")).at(0).at(13), QStringLiteral("0355030"));
}

// Units in the set's order: KG, UN, UN and a unit outside the table give three 0190 lines.
TEST(ArquivoCotep, UmaUnidadePorSequencia) {
    AmbienteCotep p;
    const QSqlDatabase db = p.local();
    contador(db);
    produto(db, 1, "A", "KG", QVariant(), QVariant(), "1", "1.00");
    produto(db, 2, "B", "UN", QVariant(), QVariant(), "1", "1.00");
    produto(db, 3, "C", "UN", QVariant(), QVariant(), "1", "1.00");
    // A unit outside the table is described by its own text, hence XYZ=XYZ.
    produto(db, 4, "D", "XYZ", QVariant(), QVariant(), "1", "1.00");
    estagia(db, {{1, "F"}, {2, "F"}, {3, "F"}, {4, "F"}});
    ASSERT_TRUE(p.rodar().gerado) << p.a.msg.textos().join(u'|').toStdString();
    const auto efd = verificaEfd(ler(p.caminho()));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    QStringList unidades;
    // mid(1) drops the record code and leaves unit and description.
    for (const QStringList& l : efd.doTipo(QStringLiteral("0190")))
        unidades << l.mid(1).join(u'=');
    EXPECT_EQ(unidades, (QStringList{QStringLiteral("KG=KILO GRAMA"), QStringLiteral("UN=UNIDADE"), QStringLiteral("XYZ=XYZ")}));
    EXPECT_EQ(efd.doTipo(QStringLiteral("0200")).size(), 4u);
}

TEST(ArquivoCotep, TabelasDeReferencia) {
    EXPECT_EQ(Cotep::descricaoUnidade(QStringLiteral("PÇ")), QStringLiteral("PEÇA"));
    // The lookup is case-sensitive: UN gives UNIDADE, while the lower-case form is not found and
    // comes back unchanged.
    EXPECT_EQ(Cotep::descricaoUnidade(QStringLiteral("un")), QStringLiteral("un"));
    EXPECT_EQ(Cotep::tipoItem(QStringLiteral("SERVIÇOS")), QStringLiteral("09"));
    EXPECT_EQ(Cotep::tipoItem(QStringLiteral("OUTRAS")), QStringLiteral("99"));
    EXPECT_EQ(Cotep::tipoItem(QStringLiteral("mercadoria para revenda")), QStringLiteral("00"));
    EXPECT_EQ(Cotep::descricaoCfop(QStringLiteral("1910")), QStringLiteral("Entrada de bonificação, doação ou brinde"));
    // A code outside the table gives an empty text, unlike a unit, which comes back as itself.
    EXPECT_EQ(Cotep::descricaoCfop(QStringLiteral("5102")), QString());

    EstadoGlobal g;
    for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T07,00"}})
        ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    const std::pair<const char*, const char*> taxas[] = {
        {"1700", "17,00"}, {"1750", "17,50"}, {"0700", "7,00"}, {"0300", "3,00"}, {"1200", "12,00"},
        {"0050", "0,50"},  {" F ", "0,00"},   {"I", "0,00"},    {"N", "0,00"},    {"01", "18,00"},
        {"2", "7,00"},     {"09", nullptr},   {"ABC", nullptr}, {"", nullptr},
    };
    for (const auto& [st, esperado] : taxas) {
        SCOPED_TRACE(st);
        const auto a = Cotep::aliquotaIcms(g, QString::fromLatin1(st));
        if (!esperado) {
            EXPECT_FALSE(a.has_value());
            continue;
        }
        // Must stop the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->texto(2, QLatin1Char(',')), QString::fromLatin1(esperado));
    }
}

// The inventory: the real quantity, no line for a product without stock, H005 the sum of the
// H010 values.
TEST(ArquivoCotep, InventarioComEstoqueReal) {
    struct Caso {
        const char* qd;
        const char* preco;
        const char* linha; // nullptr: no H010
    };
    // Zero and negative quantities give no line. The fourth row shows the rounding: 0,500 x 3,33 =
    // 1,665, printed as 1,67.
    const Caso casos[] = {
        {"2.500", "4.00", "H010|00000000000001|UN|2,500|4,000000|10,00|0|||"},
        {"0", "3.50", nullptr},
        {"-2.000", "1.00", nullptr},
        {"0.500", "3.33", "H010|00000000000004|UN|0,500|3,330000|1,67|0|||"},
        {"3.000", "0.01", "H010|00000000000005|UN|3,000|0,010000|0,03|0|||"},
    };
    AmbienteCotep p;
    const QSqlDatabase db = p.local();
    contador(db);
    // Codes follow the position of the rows, and the expected lines contain them, so a row put in
    // the middle shifts the codes of those after it.
    qint64 codigo = 1;
    for (const Caso& c : casos) {
        produto(db, codigo, "P", "UN", QVariant(), QVariant(), c.qd, c.preco);
        estagia(db, {{codigo, "F"}});
        ++codigo;
    }
    ASSERT_TRUE(p.rodar().gerado) << p.a.msg.textos().join(u'|').toStdString();
    const auto efd = verificaEfd(ler(p.caminho()));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    QStringList obtidas;
    for (const QStringList& l : efd.doTipo(QStringLiteral("H010")))
        obtidas << l.join(u'|');
    QStringList esperadas;
    for (const Caso& c : casos)
        if (c.linha)
            esperadas << QString::fromLatin1(c.linha);
    EXPECT_EQ(obtidas, esperadas);
    // The sum of the three lines: 10,00 + 1,67 + 0,03 = 11,70. H990 then counts H001, H005, the
    // three H010 and itself: 6.
    EXPECT_EQ(efd.doTipo(QStringLiteral("H005")).at(0).join(u'|'), QStringLiteral("H005|15122026|11,70"));
    EXPECT_EQ(efd.doTipo(QStringLiteral("H990")).at(0).at(1), QStringLiteral("6"));
}

TEST(ArquivoCotep, SemEstoqueOBlocoHFicaVazio) {
    AmbienteCotep p;
    const QSqlDatabase db = p.local();
    contador(db);
    produto(db, 7, "P", "UN", QVariant(), QVariant(), "0", "1.00");
    estagia(db, {{7, "F"}});
    ASSERT_TRUE(p.rodar().gerado) << p.a.msg.textos().join(u'|').toStdString();
    const auto efd = verificaEfd(ler(p.caminho()));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    QStringList h;
    for (const QString& l : efd.linhas)
        if (l.startsWith(QStringLiteral("|H")))
            h << l;
    // H001 carries 1 when its block has no data and 0 when it has, as in the golden file. H005
    // goes away too, which leaves H001 and H990, a count of 2.
    EXPECT_EQ(h, (QStringList{QStringLiteral("|H001|1|"), QStringLiteral("|H990|2|")}));
}

// The period-sales dialog's "&Ato COTEP/ICMS 09/08" reaches this writer through its seam, as
// main() registers it, with the typed period.
TEST(ArquivoCotep, PeloDialogo) {
    AmbienteCotep p;
    p.periodo();
    // The registered function outlives this statement and refers to p, so it must be withdrawn
    // before p is destroyed. It passes p.etapas to use the test's steps for connecting and reading
    // the company.
    PAF::definirVendasPeriodoAtoCotepe([&p](Contexto& ctx, const QDate& inicio, const QDate& fim,
                                            const std::optional<ArquivoFiscal::ResultadoOrigem>&) {
        (void)PAF::Vendas_Periodo_Ato_Cotepe_09_08(ctx, inicio, fim, p.etapas);
    });
    Frm_VendaPeriodoLogica::Etapas e;
    e.Prepara_Tb_75 = [](Contexto&, const QDate&, const QDate&) { return true; }; // staged by periodo()
    Frm_VendaPeriodoLogica l(p.a.ctx, e);
    // Selects which writer valida_dados hands the period to, so it is set before that call.
    l.layout = Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08;
    // The dates are typed as day, month and year without separators. This one call both checks
    // them and starts the writer, so the file can be read afterwards.
    EXPECT_TRUE(l.valida_dados(QStringLiteral("01122026"), QStringLiteral("15122026")));
    // Withdraws the function that refers to p, so later tests cannot reach an object that no
    // longer exists.
    PAF::definirVendasPeriodoAtoCotepe({});
    EXPECT_EQ(semEad(ler(p.caminho())), dourado());
    EXPECT_EQ(p.a.msg.textos(),
              QStringList{QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + QDir::toNativeSeparators(p.caminho())});
}

// Network mode with the server answering: the accountant from the server's row, the products
// from the server's PRODUTOS past the local staging, the purchases from the data folder's file.
TEST(ArquivoCotep, RedeComServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    PastaDados dados;
    AmbienteCotep p;
    p.emRede(srv, dados);
    p.periodo(); // the local rows: a terminal's own, which this run must not read
    contador(srv.banco(), {{QStringLiteral("NOME"), QStringLiteral("CONTADOR DO SERVIDOR")}});
    // The names and quantities differ from the local rows of the same codes, so a product read
    // from the wrong database shows in the lines below. 3003 has stock but is not staged, so it
    // must not appear.
    produto(srv.banco(), 555, "QUEIJO DO SERVIDOR", "KG", QVariant(), QVariant(), "1.000", "2.00");
    produto(srv.banco(), 789, "PAO DO SERVIDOR", "UN", QVariant(), QVariant(), "0", "0.50");
    produto(srv.banco(), 1001, "CAFE DO SERVIDOR", "UN", QVariant(), QVariant(), "0", "2.00");
    produto(srv.banco(), 3003, "NAO ESTAGIADO", "UN", QVariant(), QVariant(), "5.000", "2.00");
    executaSql(dados.banco(), QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, Data, Status) VALUES (1, '01234567000189', "
                                             "?, 'NORMAL')"),
               {kInicio});
    executaSql(dados.banco(), QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, Codigo, CFOP) "
                                             "VALUES (1, '01234567000189', ?, 555, '1403')"),
               {kInicio});
    // The note lies in the data folder, while its supplier is registered in the local database.
    // Without this row the run would be refused at 0150.
    executaSql(p.local(), QStringLiteral("INSERT INTO Tb_Fornecedor (CNPJ, RS, IE, Cod_Municipio, Endereco, Bairro) "
                                         "VALUES ('01234567000189', 'DISTRIBUIDORA', '123456789', '5208707', 'RUA 1', "
                                         "'SETOR SUL')"));
    const auto r = p.rodar();
    ASSERT_TRUE(r.gerado) << p.a.msg.textos().join(u'|').toStdString();
    const auto efd = verificaEfd(ler(p.caminho()));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    EXPECT_EQ(efd.doTipo(QStringLiteral("0100")).at(0).at(1), QStringLiteral("CONTADOR DO SERVIDOR"));
    QStringList itens;
    for (const QStringList& l : efd.doTipo(QStringLiteral("0200")))
        itens << l.at(1) + u'=' + l.at(2) + u'=' + l.at(11);
    // Each line joins two sources: the name from the server's product and the rate from the local
    // Tb_75.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("00000000000555=QUEIJO DO SERVIDOR=17,50"),
                                  QStringLiteral("00000000000789=PAO DO SERVIDOR=0,00"),
                                  QStringLiteral("00000000001001=CAFE DO SERVIDOR=12,00")}));
    const auto n = efd.doTipo(QStringLiteral("0400"));
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].at(1), QStringLiteral("1403"));
    EXPECT_EQ(efd.doTipo(QStringLiteral("H010")).size(), 1u);
    // Of the staged products just 555 has stock on the server: 1,000 x 2,00 = 2,00. The local rows
    // would have given 29,90.
    EXPECT_EQ(efd.doTipo(QStringLiteral("H005")).at(0).at(2), QStringLiteral("2,00"));
    EXPECT_EQ(contaTb75(p.local()), 0);
    Banco::fecharTodas();
}

// A server whose accountant table cannot be read gives way to the local copy and leaves no text
// behind: a later refusal is shown in its own words.
TEST(ArquivoCotep, ContadorDoServidorIlegivelNaoEncobreARecusa) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    PastaDados dados;
    AmbienteCotep p;
    p.emRede(srv, dados);
    p.periodo();
    QSqlQuery semTabela(srv.banco());
    // The server goes on answering and just this table is gone, so the accountant's read fails
    // while the products can still be read.
    ASSERT_TRUE(semTabela.exec(QStringLiteral("DROP TABLE Tb_Contador"))) << semTabela.lastError().text().toStdString();
    produto(srv.banco(), 555, "QUEIJO DO SERVIDOR", "KG", QVariant(), QVariant(), "1.000", "2.00");
    produto(srv.banco(), 789, "PAO DO SERVIDOR", "UN", QVariant(), QVariant(), "0", "0.50");
    produto(srv.banco(), 1001, "CAFE DO SERVIDOR", "UN", QVariant(), QVariant(), "0", "2.00");
    // Tb_75 is local even in network mode. With no rate for 09 the run stops at the first product,
    // well after the accountant was read.
    executaSql(p.local(), QStringLiteral("UPDATE Tb_75 SET ST = '09'"));
    const auto r = p.rodar();
    EXPECT_FALSE(r.gerado);
    // The full list is compared, so a database error left over from the failed read would show up
    // as a second or a different message.
    EXPECT_EQ(p.a.msg.textos(),
              QStringList{QStringLiteral("Registro 0200, produto 555: situação tributária \"09\" sem alíquota cadastrada.")});
    EXPECT_EQ(p.arquivos(), QStringList());
    Banco::fecharTodas();
}

} // namespace arquivo_cotep
} // namespace
