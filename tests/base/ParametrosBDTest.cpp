// The terminal settings read of the connect step, on a real local file: what each settings row
// gives, the rows it completes or renames, and how a bad value stops the read with the settings
// error box while everything stored stays as it was.
#include "base/Arq_INI.h"
#include "base/ErroConfiguracao.h"
#include "base/Instalacao.h"
#include "base/ParametrosBD.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

// Runs LeParametrosBD against a real local database: each test writes rows to PARAMETROS, Tb_ECF
// or Tb_ConVendas, calls ler() and looks at the shared state, the message boxes and the stored
// rows. The read goes through the device row first, then the settings rows in order, and the
// sales-screen layout last, so a failure in one step leaves the later ones undone. Values are
// often set beforehand to something the read must either replace or leave alone. A failed read
// still returns true, so the tests recognise it by the error box and by what did not change.
class ParametrosBDTest : public ::testing::Test {
public:
    void SetUp() override {
        a.form2.Ado_Parametros.apontar(a.pasta.local(TipoConexao::LocalCurta));
        // Only the rows each test writes.
        exec("DELETE FROM PARAMETROS");
    }
    // The first-run windows are kept outside the fixture, and a test's callbacks capture its local
    // variables by reference. Left in place, they would point at dead variables in the next test.
    void TearDown() override { FG::janelasPrimeiraExecucao() = {}; }

    // A failed ASSERT leaves just this helper and not the calling test, so the statement is
    // printed to show where the trouble began.
    void exec(const QString& sql, const Parametros& binds = {}) {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    // Without obs, a typed null is bound and the OBS column is NULL rather than an empty text.
    void parametro(const QString& chave, const QVariant& valor, const QVariant& obs = QVariant(QMetaType(QMetaType::QString))) {
        exec(QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES (:d, :v, :o)"),
             {{":d", chave}, {":v", valor}, {":o", obs}});
    }
    // The defaults make a valid device row, which keeps the first-run windows and the device
    // errors out of tests about other settings.
    void dispositivo(const QVariant& porta = 1, const QVariant& marca = QStringLiteral("NFC-e"),
                     const QVariant& cod = QStringLiteral("990001")) {
        exec(QStringLiteral("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (:p, :m, :c)"),
             {{":p", porta}, {":m", marca}, {":c", cod}});
    }
    QVariant valor(const QString& chave) {
        QSqlQuery q(a.pasta.banco());
        q.prepare(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = :d"));
        q.bindValue(QStringLiteral(":d"), chave);
        q.exec();
        // No row gives an invalid QVariant, which is not the same as a row whose VALOR is NULL.
        return q.next() ? q.value(0) : QVariant();
    }
    // Every stored value of the three settings tables, to prove a failed read wrote nothing.
    QStringList conteudo() {
        QStringList r;
        for (const char* t : {"PARAMETROS", "Tb_ECF", "Tb_ConVendas"}) {
            QSqlQuery q(a.pasta.banco());
            q.exec(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(t)));
            while (q.next()) {
                QStringList l;
                for (int i = 0; i < q.record().count(); ++i)
                    l << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                r << QString::fromLatin1(t) + QLatin1Char(':') + l.join(QLatin1Char('|'));
            }
        }
        return r;
    }
    // The result is true even when a bad value stops the read, so a passing call here does not
    // mean that the settings were taken.
    void ler() { EXPECT_TRUE(FG::LeParametrosBD(a.ctx)); }

    AmbienteTeste a;
    // Must stay below a: members are initialised in the order they are declared, and this
    // reference is bound to part of it.
    EstadoGlobal& g = a.g;
};

TEST_F(ParametrosBDTest, LinhaDoDispositivoDaPortaTecnologiaECodigoNacional) {
    struct Caso {
        const char* codigo;
        const char* esperado;
    };
    // The code is trimmed and then brought to exactly six characters: "12345678" is cut to
    // "123456", and " 12 " becomes "12" followed by four spaces.
    for (const Caso& c : {Caso{"12345678", "123456"}, Caso{" 12 ", "12    "}, Caso{"990001", "990001"}}) {
        SCOPED_TRACE(c.codigo);
        exec("DELETE FROM Tb_ECF");
        dispositivo(11, QStringLiteral("BEMATECH"), QString::fromLatin1(c.codigo));
        // Stale values that the read must bring back to 0, although no settings row mentions them.
        g.ECFInicializado = 7;
        g.MarcaBalanca = 4;
        ler();
        EXPECT_EQ(g.PortaECF, 11);
        EXPECT_EQ(g.TecnologiaECF, QStringLiteral("BEMATECH"));
        EXPECT_EQ(g.CodigoNacionalECF, QString::fromLatin1(c.esperado));
        EXPECT_EQ(g.ECFInicializado, 0);
        EXPECT_EQ(g.MarcaBalanca, 0);
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(QLatin1Char('\n')).toStdString();
        // The routine name stays empty after a good read; the failure tests find it filled.
        EXPECT_TRUE(g.RotinaAtual.isEmpty());
    }
}

TEST_F(ParametrosBDTest, PortaNulaMantemODispositivoMasLeOsParametros) {
    // A null port makes the read pass over the whole device row, brand and code included, without
    // an error. A null brand beside a valid port is an error instead, as a later test shows.
    dispositivo(QVariant(QMetaType(QMetaType::Int)), QStringLiteral("DARUMA"), QStringLiteral("111111"));
    parametro(QStringLiteral("REDE"), QStringLiteral("1"));
    g.PortaECF = 3;
    g.TecnologiaECF = QStringLiteral("BEMATECH");
    g.CodigoNacionalECF = QStringLiteral("222222");
    ler();
    EXPECT_EQ(g.PortaECF, 3);
    EXPECT_EQ(g.TecnologiaECF, QStringLiteral("BEMATECH"));
    EXPECT_EQ(g.CodigoNacionalECF, QStringLiteral("222222"));
    EXPECT_TRUE(g.ModoRede);
}

TEST_F(ParametrosBDTest, SemDispositivoMostraAsJanelasDaPrimeiraExecucaoEContinua) {
    QStringList chamadas;
    // Tb_ECF has no row in this test, which is what calls the two windows, the port first and the
    // installation second.
    FG::janelasPrimeiraExecucao().Frm_PortaCOM = [&](Contexto&) { chamadas << QStringLiteral("Frm_PortaCOM"); };
    FG::janelasPrimeiraExecucao().Frm_Instala = [&](Contexto& ctx) {
        chamadas << QStringLiteral("Frm_Instala");
        ctx.g->TecnologiaECF = QStringLiteral("NFC-e"); // what the set-up left in the shared state
    };
    parametro(QStringLiteral("REDE"), QStringLiteral("1"));
    ler();
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("Frm_PortaCOM"), QStringLiteral("Frm_Instala")}));
    // What the window put in the shared state survives, and the read goes on to the settings rows.
    EXPECT_EQ(g.TecnologiaECF, QStringLiteral("NFC-e"));
    EXPECT_TRUE(g.ModoRede);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(ParametrosBDTest, CompletaFormasDePagamentoERenomeiaCartao) {
    dispositivo();
    // Form 0 keeps its spaces, while form 1 is trimmed.
    parametro(QStringLiteral("FORMAP0"), QStringLiteral(" Dinheiro "));
    parametro(QStringLiteral("FORMAP1"), QStringLiteral(" CHEQUE "));
    // Once trimmed, the text is exactly CARTAO, the old name that is replaced both in memory and
    // in the row. FORMAP5 and FORMAP6 are missing and get inserted.
    parametro(QStringLiteral("FORMAP4"), QStringLiteral("  CARTAO "));
    ler();
    EXPECT_EQ(g.FormasPagamento[0], QStringLiteral(" Dinheiro "));
    EXPECT_EQ(g.FormasPagamento[1], QStringLiteral("CHEQUE"));
    EXPECT_EQ(g.FormasPagamento[4], QStringLiteral("CARTÃO CRÉDITO"));
    EXPECT_EQ(g.FormasPagamento[5], QStringLiteral("CARTÃO DÉBITO"));
    EXPECT_EQ(g.FormasPagamento[6], QStringLiteral("PIX"));
    EXPECT_EQ(valor(QStringLiteral("FORMAP4")).toString(), QStringLiteral("CARTÃO CRÉDITO"));
    EXPECT_EQ(valor(QStringLiteral("FORMAP5")).toString(), QStringLiteral("CARTÃO DÉBITO"));
    EXPECT_EQ(valor(QStringLiteral("FORMAP6")).toString(), QStringLiteral("PIX"));

    // The second read adds nothing and leaves a form the terminal already has.
    const QStringList antes = conteudo();
    ler();
    EXPECT_EQ(conteudo(), antes);

    // The old name is matched by case, so "Cartao" is left alone, and a FORMAP5 that exists keeps
    // its own text.
    exec("UPDATE PARAMETROS SET VALOR = 'Cartao' WHERE DESCRICAO = 'FORMAP4'");
    exec("UPDATE PARAMETROS SET VALOR = 'DEBITO' WHERE DESCRICAO = 'FORMAP5'");
    ler();
    EXPECT_EQ(g.FormasPagamento[4], QStringLiteral("Cartao"));
    EXPECT_EQ(g.FormasPagamento[5], QStringLiteral("DEBITO"));
    EXPECT_EQ(valor(QStringLiteral("FORMAP4")).toString(), QStringLiteral("Cartao"));
}

TEST_F(ParametrosBDTest, CnpjDaCredenciadoraSoEmDigitosEALinhaPosteriorVence) {
    dispositivo();
    // The acquirer's CNPJ comes from OBS and is trimmed. Both card rows carry one, and the row
    // read last wins.
    parametro(QStringLiteral("FORMAP4"), QStringLiteral("CRÉDITO"), QStringLiteral(" 12345678000190 "));
    parametro(QStringLiteral("FORMAP5"), QStringLiteral("DÉBITO"), QStringLiteral("98765432000110"));
    ler();
    EXPECT_EQ(g.CNPJCredenciadora, QStringLiteral("98765432000110"));

    exec("DELETE FROM PARAMETROS");
    // With punctuation the number is not taken, and the previous value stays without any error
    // box.
    parametro(QStringLiteral("FORMAP4"), QStringLiteral("CRÉDITO"), QStringLiteral("12.345.678/0001-90"));
    g.CNPJCredenciadora = QStringLiteral("anterior");
    ler();
    EXPECT_EQ(g.CNPJCredenciadora, QStringLiteral("anterior"));
}

TEST_F(ParametrosBDTest, ModoRedePeloValor) {
    dispositivo();
    struct Caso {
        QVariant valor;
        bool rede;
    };
    const QVariant nulo(QMetaType(QMetaType::QString));
    // The text is read as a number and anything but zero turns the network on: "00" is off and "2"
    // is on. Empty, null and "sim" are off, without the error box that other settings raise for
    // such values.
    const Caso casos[] = {{QStringLiteral("1"), true}, {QStringLiteral("0"), false}, {QStringLiteral("00"), false},
                          {QString(), false},          {nulo, false},                {QStringLiteral("2"), true},
                          {QStringLiteral("sim"), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        exec("DELETE FROM PARAMETROS");
        parametro(QStringLiteral("REDE"), c.valor);
        // Set to the opposite of what is expected, so the read has to write it.
        g.ModoRede = !c.rede;
        ler();
        EXPECT_EQ(g.ModoRede, c.rede);
        EXPECT_TRUE(a.msg.caixas.isEmpty());
    }
}

TEST_F(ParametrosBDTest, EnderecoDoServidorMontaAConexaoSemLoginEmbutido) {
    dispositivo();
    // Blank texts: the data path becomes empty, while a blank address falls back to 127.0.0.1.
    parametro(QStringLiteral("PATHDADOS"), QStringLiteral("   "));
    parametro(QStringLiteral("IPCONEXAO"), QStringLiteral("  "));
    ler();
    EXPECT_EQ(g.PathDados, QString());
    EXPECT_EQ(g.IPServidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(g.ServidorBD.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(g.ServidorBD.banco, QStringLiteral("Morv"));
    EXPECT_EQ(g.ServidorBD.porta, 5432);
    EXPECT_TRUE(g.ServidorBD.usuario.isEmpty()); // no "sa" assumed
    // Address, database and port have defaults but the user has none, and without a user the
    // server does not count as configured.
    EXPECT_FALSE(FG::ServidorConfigurado(g.ServidorBD));
    EXPECT_EQ(g.ConexaoServidor, QStringLiteral("host=127.0.0.1 port=5432 dbname=Morv user="));

    // Settings of the installation and the secret store; a bad port or time-out keeps its default,
    // an unknown TLS mode never reaches the driver's options.
    const QString ini = InstalacaoConfig::arquivo(a.amb.pastaPrograma);
    // Database name, port, time-out and TLS mode come from the installation's INI file, while the
    // user and password come from the secret store.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("Banco"), QStringLiteral("Loja")));
    // "54x2" is not a number as a whole, so the port stays 5432 instead of taking the leading
    // digits.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("Porta"), QStringLiteral("54x2")));
    // A time-out of 0 is not accepted either, and the default of 3 seconds remains.
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("TempoConexao"), QStringLiteral("0")));
    ASSERT_TRUE(Arq_INI::gravar(ini, QStringLiteral("SERVIDOR"), QStringLiteral("SSL"),
                                QStringLiteral("disable;options=-c")));
    ASSERT_TRUE(a.cofre->gravar(QStringLiteral("UsuarioServidor"), QStringLiteral("caixa1")));
    ASSERT_TRUE(a.cofre->gravar(QStringLiteral("SenhaServidor"), QStringLiteral("s3gr3d0")));
    exec("UPDATE PARAMETROS SET VALOR = ' 10.0.0.5 ' WHERE DESCRICAO = 'IPCONEXAO'");
    ler();
    EXPECT_EQ(g.IPServidor, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(g.ServidorBD.banco, QStringLiteral("Loja"));
    EXPECT_EQ(g.ServidorBD.porta, 5432);
    EXPECT_EQ(g.ServidorBD.timeoutSegundos, 3);
    // The text begins with a valid mode, but the value must match as a whole; otherwise the part
    // after the semicolon would travel as a further driver option.
    EXPECT_EQ(g.ServidorBD.modoSsl, QStringLiteral("prefer"));
    EXPECT_EQ(g.ServidorBD.usuario, QStringLiteral("caixa1"));
    EXPECT_EQ(g.ServidorBD.senha, QStringLiteral("s3gr3d0"));
    EXPECT_TRUE(FG::ServidorConfigurado(g.ServidorBD));
    // ConexaoServidor is a readable description of the connection and must not carry the password.
    EXPECT_FALSE(g.ConexaoServidor.contains(QStringLiteral("s3gr3d0")));

    // Without the row the address and connection keep what they had.
    exec("DELETE FROM PARAMETROS WHERE DESCRICAO = 'IPCONEXAO'");
    // Emptied first, so that anything the read still wrote here would show.
    g.IPServidor.clear();
    g.ConexaoServidor.clear();
    ler();
    EXPECT_TRUE(g.IPServidor.isEmpty());
    EXPECT_TRUE(g.ConexaoServidor.isEmpty());
}

TEST_F(ParametrosBDTest, BalancaETefs) {
    dispositivo();
    // BPC is used only once BP has been read as 1, so the order of the rows matters. Here it comes
    // first and PortaBalanca and ModeloBalanca stay 0.
    parametro(QStringLiteral("BPC"), QStringLiteral("0305")); // before BP: not taken at the first read
    parametro(QStringLiteral("TIPO"), QStringLiteral("1"));
    parametro(QStringLiteral("BP"), QStringLiteral("1"));
    parametro(QStringLiteral("BALANCA"), QStringLiteral("47"));
    // A null becomes an empty text and not an error, unlike the numeric settings.
    parametro(QStringLiteral("TefPadrao"), QVariant(QMetaType(QMetaType::QString)));
    parametro(QStringLiteral("TefTecBan"), QStringLiteral("1"));
    parametro(QStringLiteral("MBalanca"), QStringLiteral("TOLEDO"));
    ler();
    EXPECT_EQ(g.TipoEtiquetaBalanca, 1);
    EXPECT_EQ(g.BalancaHabilitada, 1);
    EXPECT_EQ(g.PortaBalanca, 0);
    EXPECT_EQ(g.ModeloBalanca, 0);
    EXPECT_EQ(g.ConfigBalanca, QStringLiteral("47"));
    EXPECT_EQ(g.UsaTefPadrao.toString(), QString());
    EXPECT_EQ(g.UsaTefTecBan.toString(), QStringLiteral("1"));
    EXPECT_EQ(g.MarcaBalanca, 5);

    // At a later connect BP is already 1 from the earlier read.
    exec("UPDATE PARAMETROS SET VALOR = '0102' WHERE DESCRICAO = 'BPC'");
    ler();
    // The first two digits of "0102" are the port and the last two the model.
    EXPECT_EQ(g.PortaBalanca, 1);
    EXPECT_EQ(g.ModeloBalanca, 2);

    struct Marca {
        const char* nome;
        int codigo;
    };
    // Brands are matched by exact spelling and case: TOLEDO, ELGIN and URANO give 5 and FILIZOLA
    // gives 4. A name that is not matched gives 0, and the code left by the previous round does
    // not survive.
    for (const Marca& m : {Marca{"ELGIN", 5}, Marca{"FILIZOLA", 4}, Marca{"URANO", 5}, Marca{"Não Informada", 0},
                           Marca{"elgin", 0}, Marca{"filizola", 0}}) {
        SCOPED_TRACE(m.nome);
        exec(QStringLiteral("UPDATE PARAMETROS SET VALOR = :v WHERE DESCRICAO = 'MBalanca'"),
             {{":v", QString::fromUtf8(m.nome)}});
        ler();
        EXPECT_EQ(g.MarcaBalanca, m.codigo);
    }
}

TEST_F(ParametrosBDTest, AliquotasEmFormatoBrasileiro) {
    dispositivo();
    // ALIQUOTAn goes to index n - 1, so 3 lands in slot 2. The first letter is the type and the
    // rest is the rate, stored without trailing zeros: "18,00" becomes "18" and "4,50" becomes
    // "4,5".
    parametro(QStringLiteral("ALIQUOTA3"), QStringLiteral("T18,00"));
    parametro(QStringLiteral("ALIQUOTA1"), QStringLiteral("S4,50"));
    // Here a point is a decimal mark: "07.00" is 7 and not 700, unlike the money texts, where a
    // point is grouping.
    parametro(QStringLiteral("ALIQUOTA16"), QStringLiteral("T07.00"));
    // Beyond the sixteen rates; it must cause no error box.
    parametro(QStringLiteral("ALIQUOTA17"), QStringLiteral("T99,00"));
    // The blank row below clears the type of this slot but leaves its rate as it was.
    g.ValorAliquota[4] = QStringLiteral("12");
    g.TipoAliquota[4] = QStringLiteral("T");
    parametro(QStringLiteral("ALIQUOTA5"), QStringLiteral("  "));
    ler();
    EXPECT_EQ(g.TipoAliquota[2], QStringLiteral("T"));
    EXPECT_EQ(g.ValorAliquota[2], QStringLiteral("18"));
    EXPECT_EQ(g.TipoAliquota[0], QStringLiteral("S"));
    EXPECT_EQ(g.ValorAliquota[0], QStringLiteral("4,5"));
    EXPECT_EQ(g.ValorAliquota[15], QStringLiteral("7"));
    EXPECT_EQ(g.TipoAliquota[4], QString());
    EXPECT_EQ(g.ValorAliquota[4], QStringLiteral("12"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(ParametrosBDTest, LayoutDaTelaDeVenda) {
    dispositivo();
    // Without a Tb_ConVendas row there is nothing to read, and the layout in memory is kept.
    g.LayoutTelaVenda = 3;
    ler(); // no Tb_ConVendas row
    EXPECT_EQ(g.LayoutTelaVenda, 3);

    // A row that names no TelaVenda gives layout 11, which is also written back to the row.
    exec("INSERT INTO Tb_ConVendas (FANTASIA) VALUES ('LOJA')");
    ler();
    EXPECT_EQ(g.LayoutTelaVenda, 11);
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT TelaVenda FROM Tb_ConVendas")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 11);

    // A layout already stored is taken as it is.
    exec("UPDATE Tb_ConVendas SET TelaVenda = 12");
    ler();
    EXPECT_EQ(g.LayoutTelaVenda, 12);
}

// A bad value shows the one box, stops the read where it is, and writes nothing.
TEST_F(ParametrosBDTest, ValorRuimMostraACaixaDeErroEParaALeitura) {
    struct Caso {
        const char* nome;
        // Receives the fixture because the table's lambdas do not capture this. The fixture's
        // helpers are public for the same reason: a test is a derived class and could not reach
        // protected members through a reference to the base.
        std::function<void(ParametrosBDTest&)> preparar;
        int numero;
    };
    const QVariant nulo(QMetaType(QMetaType::QString));
    // Text, null and empty values where a number is needed give the type error, while 300 is a
    // number but passes the limit of 255 and gives the overflow. BPC needs a BP of 1 before it, or
    // its bad text would never be converted.
    const Caso casos[] = {
        {"TIPO não numérico", [](ParametrosBDTest& t) { t.parametro(QStringLiteral("TIPO"), QStringLiteral("abc")); },
         FG::ErroTipoIncompativel},
        {"TIPO nulo", [nulo](ParametrosBDTest& t) { t.parametro(QStringLiteral("TIPO"), nulo); }, FG::ErroTipoIncompativel},
        {"BP vazio", [](ParametrosBDTest& t) { t.parametro(QStringLiteral("BP"), QString()); }, FG::ErroTipoIncompativel},
        {"TIPO acima de 255", [](ParametrosBDTest& t) { t.parametro(QStringLiteral("TIPO"), QStringLiteral("300")); },
         FG::ErroEstouro},
        {"BPC não numérico",
         [](ParametrosBDTest& t) {
             t.parametro(QStringLiteral("BP"), QStringLiteral("1"));
             t.parametro(QStringLiteral("BPC"), QStringLiteral("CO05"));
         },
         FG::ErroTipoIncompativel},
        {"alíquota sem número", [](ParametrosBDTest& t) { t.parametro(QStringLiteral("ALIQUOTA1"), QStringLiteral("Txx")); },
         FG::ErroTipoIncompativel},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM PARAMETROS");
        exec("DELETE FROM Tb_ECF");
        exec("DELETE FROM Tb_ConVendas");
        dispositivo();
        // With forms 5 and 6 already there, the read has no missing form to insert, and the stored
        // rows can be compared as a whole.
        parametro(QStringLiteral("FORMAP5"), QStringLiteral("DÉBITO"));
        parametro(QStringLiteral("FORMAP6"), QStringLiteral("PIX"));
        c.preparar(*this);
        parametro(QStringLiteral("IPCONEXAO"), QStringLiteral("10.1.1.1")); // after the bad row: not read
        // A read that reached the layout would turn this NULL into 11. That both the row and the 5
        // set below remain shows that it stopped earlier.
        exec("INSERT INTO Tb_ConVendas (TelaVenda) VALUES (NULL)");
        const QStringList antes = conteudo();
        a.msg.caixas.clear();
        g.IPServidor.clear();
        g.LayoutTelaVenda = 5;
        ler();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        const Caixa& cx = a.msg.caixas.first();
        EXPECT_EQ(cx.titulo, QStringLiteral("ERRO"));
        EXPECT_EQ(cx.icone, Icone::Critico);
        EXPECT_EQ(cx.botoes, Botoes::Ok);
        // The newline after the number makes the match exact; without it, 13 would also match a
        // number such as 130.
        EXPECT_TRUE(cx.texto.contains(QStringLiteral("Código do Erro: %1\n").arg(c.numero))) << cx.texto.toStdString();
        // After a failure the routine name stays in the shared state, as the box printed it.
        EXPECT_EQ(g.RotinaAtual, QStringLiteral("LeParametrosBD(If.mdb)"));
        EXPECT_TRUE(g.IPServidor.isEmpty());
        EXPECT_EQ(g.LayoutTelaVenda, 5);
        EXPECT_EQ(conteudo(), antes);
    }
}

TEST_F(ParametrosBDTest, DispositivoComPortaOuMarcaRuimMostraACaixa) {
    struct Caso {
        QVariant porta;
        QVariant marca;
        int numero;
    };
    // A port that is text gives the type error, 70000 gives the overflow, and a null brand beside
    // a valid port gives the invalid use of null.
    const Caso casos[] = {{QStringLiteral("COM1"), QStringLiteral("BEMATECH"), FG::ErroTipoIncompativel},
                          {70000, QStringLiteral("BEMATECH"), FG::ErroEstouro},
                          {2, QVariant(QMetaType(QMetaType::QString)), FG::ErroUsoInvalidoNulo}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta.toString().toStdString());
        exec("DELETE FROM Tb_ECF");
        exec("DELETE FROM PARAMETROS");
        // A valid settings row: ModoRede staying false below shows that the read stopped at the
        // device and never reached it.
        parametro(QStringLiteral("REDE"), QStringLiteral("1"));
        dispositivo(c.porta, c.marca);
        a.msg.caixas.clear();
        g.ModoRede = false;
        g.TecnologiaECF = QStringLiteral("DARUMA");
        ler();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_TRUE(a.msg.caixas.first().texto.contains(QStringLiteral("Código do Erro: %1\n").arg(c.numero)));
        // The device fields are not half updated: the brand in memory stays even when the row's
        // brand is good and only the port is bad.
        EXPECT_EQ(g.TecnologiaECF, QStringLiteral("DARUMA"));
        EXPECT_FALSE(g.ModoRede); // the settings rows after the device are not read
        // Comparing with an invalid QVariant checks that the FORMAP5 row was not created.
        EXPECT_EQ(valor(QStringLiteral("FORMAP5")), QVariant()); // nor completed
    }
}

TEST_F(ParametrosBDTest, TextoExatoDaCaixaETabelaAusente) {
    // Fixes the whole text, line breaks included, as the other tests look only for parts of it.
    EXPECT_EQ(FG::TextoErroConfiguracao(13, QStringLiteral("Tipo incompatível"), QStringLiteral("LeParametrosBD(If.mdb)")),
              QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!\n\nFavor contactar Suporte. E repassar as informacoes "
                             "abaixo:\n\nCódigo do Erro: 13\nDescricao do Erro: Tipo incompatível\nRotina: "
                             "LeParametrosBD(If.mdb)\n"));
    dispositivo();
    parametro(QStringLiteral("REDE"), QStringLiteral("1"));
    // The table is needed last, so the read fails after the settings rows have been applied.
    exec("DROP TABLE Tb_ConVendas");
    ler();
    ASSERT_EQ(a.msg.caixas.size(), 1);
    // Only the beginning and the end are compared, because the number and description between them
    // depend on the error reported for the missing table.
    EXPECT_TRUE(a.msg.caixas.first().texto.startsWith(QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!")));
    EXPECT_TRUE(a.msg.caixas.first().texto.endsWith(QStringLiteral("Rotina: LeParametrosBD(If.mdb)\n")));
    // What was read before the failure stays in memory; the error does not take it back.
    EXPECT_TRUE(g.ModoRede);
}

} // namespace
