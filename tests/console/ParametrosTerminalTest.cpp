// The terminal parameters dialog over a real if.db: every stored setting goes through the
// dialog's controls and back unchanged, refused values leave every row as it was, a failed save
// writes nothing, and the maintenance buttons ask before they act.

#include "console/Console.h"
#include "console/ParametrosTerminal.h"
#include "console/ui/frmParametro.h"
#include "base/Arq_INI.h"
#include "base/Utilidades.h"
#include "support/Fixtures.h"

#include <QApplication>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>

namespace lumivo::teste {
namespace {

// Each test gets its own AmbienteTeste in the member a, with the globals, the database and the
// recorded message boxes. A test either drives frmParametro through its controls or calls
// FrmParametrosLogica directly. In both cases preparar has to run first, so that closing the
// program, starting another one or cancelling a coupon is recorded here instead of carried out.
class ParametrosTerminal : public ::testing::Test {
protected:
    // The globals and the rows are seeded to agree: PortaECF is 3, PORTACOM is 3 and the ini file
    // says COM3. The dialog shows the port from the global, so a test that changes only the row
    // would see the old port written back.
    ParametrosTerminal() {
        a.g.TituloSistema = QStringLiteral("Lumivo PDV 2026");
        a.g.TecnologiaECF = QStringLiteral("BEMATECH");
        a.g.NivelAcesso = QStringLiteral("S");
        a.g.PortaECF = 3;
        a.form2.Ado_Parametros.apontar(a.pasta.local());
        sql("INSERT INTO Tb_ECF (ID_ECF, Marca, PORTACOM, Modelo, Serie_IF) VALUES (1, 'BEMATECH', 3, 'MP-4000', "
            "'BE0001')");
        sql("INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Serie, LogoTipo, Tipo_Emissao, Zerar_Totalizadores, "
            "ID_Token, Impressora_DANFe, Impressora_NFiscal, NFiscal_Confirmar, Fiscal_Confirmar) VALUES (1, '001', "
            "'/logo.bmp', 0, 0, '000001', 'Termica', 'Laser', 0, 1)");
        // OBS holds a description here, not a CNPJ. The dialog has to show it as an empty CNPJ box
        // and still leave the text alone when nothing was typed.
        sql("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('FORMAP4', 'CARTAO', "
            "'FORMA DE PAGAMENTO PROGRAMADA NO ECF')");
        // The managers' folders and the printer library's settings file of this terminal.
        for (const char* p : {"C:\\TEF_DIAL", "C:\\TEF_DISC", "C:\\HiperTEF", "C:\\Windows\\System32"})
            QDir().mkpath(a.amb.caminhoWindows(QString::fromLatin1(p)));
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. The file is closed when ini goes out of scope, before a test body
        // starts.
        QFile ini(a.amb.caminhoWindows(QStringLiteral("C:\\Windows\\System32\\BemaFI32.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Sistema]\r\nPorta=COM3\r\n");
    }

    // Runs one statement with its values bound in order to the question marks. A failed ASSERT
    // leaves only this helper: the test is marked as failed, but its body goes on.
    void sql(const QString& texto, const QVariantList& binds = {}) {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.prepare(texto)) << texto.toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << texto.toStdString();
    }
    // Deleting first makes this work whether or not the row exists, and leaves one row for the
    // key. OBS is replaced as well, so a call without obs stores NULL there and the snapshot line
    // ends at the bar, as in "BP=0|".
    void defineParametro(const QString& chave, const QVariant& valor, const QVariant& obs = QVariant()) {
        sql(QStringLiteral("DELETE FROM PARAMETROS WHERE DESCRICAO = ?"), {chave});
        sql(QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES (?, ?, ?)"), {chave, valor, obs});
    }
    // Every stored setting the dialog touches, the token opened from the secret store.
    std::string gravado() { return linhasGravadas().join(QLatin1Char('\n')).toStdString(); }
    // Flattens three tables into text lines: "KEY=VALUE|OBS" for PARAMETROS, then the port, then
    // the NFC-e columns joined by bars. Sorting by DESCRICAO keeps two snapshots comparable after
    // rows were deleted and added again. A NULL value shows as <null> and so differs from an empty
    // one, while a NULL and an empty OBS look alike.
    QStringList linhasGravadas() {
        QStringList linhas;
        QSqlQuery q(a.pasta.banco());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT DESCRICAO, VALOR, OBS FROM PARAMETROS ORDER BY DESCRICAO")));
        while (q.next())
            linhas << QStringLiteral("%1=%2|%3").arg(q.value(0).toString(),
                                                     q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString(),
                                                     q.value(2).toString());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT PORTACOM FROM Tb_ECF")));
        while (q.next())
            linhas << QStringLiteral("PORTACOM=") + q.value(0).toString();
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Serie, LogoTipo, Tipo_Emissao, Zerar_Totalizadores, ID_Token, Token, "
                                          "Impressora_DANFe, Impressora_NFiscal, NFiscal_Confirmar, Fiscal_Confirmar "
                                          "FROM Tb_Configuracao_NFCe")));
        while (q.next()) {
            QStringList c;
            // Column 5 is Token. It is opened before comparing, so the snapshot holds the plain
            // text and not its sealed form. An empty token is taken as it is, and one that cannot
            // be opened shows as "?".
            for (int i = 0; i < 10; ++i)
                c << (i == 5 && !q.value(5).toString().isEmpty() ? a.cofre->desproteger(q.value(5).toString()).value_or("?")
                                                                 : q.value(i).toString());
            linhas << QStringLiteral("NFCe=") + c.join(QLatin1Char('|'));
        }
        return linhas;
    }
    // Load into the real controls, read them back and save.
    FrmParametrosLogica::Gravacao pelaJanela(const std::function<void(frmParametro&)>& mexer = {}) {
        // mexer runs between the load and the save, so what it puts in the controls is what
        // valores() reads back. The save goes straight to GravaParametros, which is why success is
        // Gravado here and not the Encerrar that btOK_Click returns.
        frmParametro dlg(a.ctx);
        preparar(dlg.logica());
        EXPECT_TRUE(dlg.Form_Load());
        if (mexer)
            mexer(dlg);
        return dlg.logica().GravaParametros(dlg.valores());
    }
    // Fills the hooks of the logic with recorders. The lambdas hold a pointer to the fixture, so
    // the logic object must not outlive it; the tests keep theirs as locals.
    void preparar(FrmParametrosLogica& l) {
        l.encerrar = [this] { ++encerrado; };
        l.Atualiza_Tb_ECF_Servidor = [this](Contexto&) { chamadas << QStringLiteral("Atualiza_Tb_ECF_Servidor"); };
        // Only the file name is recorded, because the full path depends on where this test's
        // Windows root lies. Returning true reports that the program started.
        l.iniciarPrograma = [this](const QString& p) {
            chamadas << QStringLiteral("inicia ") + QFileInfo(p).fileName();
            return true;
        };
        // The member is read at the time of the call, so a test may change reducaoPendente after
        // preparar and the same logic object sees the new value.
        l.ReducaoZPendente = [this](Contexto&) { return reducaoPendente; };
        l.ReducaoZ = [this](Contexto&) {
            chamadas << QStringLiteral("ReducaoZ");
            return QStringLiteral("OK");
        };
        l.CancelaCupomAtual = [this](Contexto&) {
            chamadas << QStringLiteral("CancelaCupomAtual");
            return QStringLiteral("OK");
        };
        l.ProgramaHorarioVerao = [this](Contexto&) {
            chamadas << QStringLiteral("ProgramaHorarioVerao");
            return QStringLiteral("OK");
        };
        // The request is recorded before it is answered, so refused rights show up in chamadas
        // too. The returned name is the fixture's flag, not the hook being set.
        l.autorizar = [this](const QString& direito, int, bool) {
            chamadas << QStringLiteral("autorizar ") + direito;
            return autorizar;
        };
    }

    AmbienteTeste a;
    QStringList chamadas;
    // A count rather than a flag, so that a test expecting 1 also notices a second request to
    // close.
    int encerrado = 0;
    bool reducaoPendente = false;
    // One answer for whichever right is asked for; the name of the right is only recorded.
    bool autorizar = true;
};

// ---- round trip: stored -> controls -> stored ----

TEST_F(ParametrosTerminal, CadaValorGravadoVoltaIgualPelosControles) {
    // Each case changes stored values, then loads and saves without touching a control. A setting
    // that the controls cannot hold, or that the save writes in another form, shows up as a
    // difference between the two snapshots.
    const QList<QPair<QString, std::function<void()>>> casos = {
        {"padrao", [] {}},
        {"rede ligada", [&] { defineParametro("REDE", "1", "x"); defineParametro("IPCONEXAO", "192.168.0.10", "ip");
                              defineParametro("PATHDADOS", "\\\\servidor\\dados", "m"); }},
        {"tipo valor", [&] { defineParametro("TIPO", "1", "t"); }},
        {"tef", [&] { defineParametro("TefPadrao", "1"); defineParametro("TefTecBan", "1");
                      defineParametro("TefHiper", "1"); defineParametro("ID_TEF", "1"); }},
        {"tef desligado", [&] { defineParametro("TefPadrao", "0"); defineParametro("TefTecBan", "0");
                                defineParametro("TefHiper", "0"); }},
        {"balanca 59", [&] { defineParametro("BALANCA", "59"); }},
        {"pesadora", [&] { defineParametro("BP", "1"); defineParametro("BPC", "1606"); }},
        {"pesadora desligada", [&] { defineParametro("BP", "0"); defineParametro("BPC", "0503"); }},
        {"marca", [&] { defineParametro("MBalanca", "TOLEDO", "ELGIN(4) / FILIZOLA(4) / TOLEDO(4) / URANO(5)"); }},
        {"cnpj", [&] { sql("UPDATE PARAMETROS SET OBS = '12345678000195' WHERE DESCRICAO = 'FORMAP4'"); }},
        {"porta usb", [&] { a.g.PortaECF = 11; sql("UPDATE Tb_ECF SET PORTACOM = 11"); }},
        {"nfce", [&] {
             // The emission type and the three flags are the opposite of the seeded ones, so a
             // control stuck at its starting value would be caught. The logo path has a space in
             // it to show that it is kept whole.
             sql("UPDATE Tb_Configuracao_NFCe SET Serie = '007', Tipo_Emissao = 1, Zerar_Totalizadores = 1, "
                 "ID_Token = '000012', NFiscal_Confirmar = 1, Fiscal_Confirmar = 0, LogoTipo = '/img/logo 2.bmp'");
             sql("UPDATE Tb_Configuracao_NFCe SET Token = ?", {*a.cofre->proteger("CSC-SEGREDO-123")});
             a.g.AutorizaTotalizadoresZerados = true; // read at start from the store's NF-e settings
         }},
    };
    // Inside this loop the name preparar means the edit of the case and hides the fixture's
    // method, which still runs within pelaJanela.
    for (const auto& [nome, preparar] : casos) {
        SCOPED_TRACE(nome.toStdString());
        // Each case starts from a full set of rows, so the save adds nothing.
        defineParametro("TefTecBan", "0");
        defineParametro("TefHiper", "0");
        defineParametro("BALANCA", "47");
        defineParametro("BP", "0");
        defineParametro("MBalanca", "Não Informada", "ELGIN(4) / FILIZOLA(4) / TOLEDO(4) / URANO(5)");
        // Only the five rows above are put back for each case. Everything else carries over from
        // the earlier cases: the port 11 set by "porta usb", for example, still holds in "nfce",
        // in the global and in the table alike.
        preparar();
        const std::string antes = gravado();
        ASSERT_EQ(pelaJanela(), FrmParametrosLogica::Gravacao::Gravado) << a.msg.textos().join(" / ").toStdString();
        EXPECT_EQ(gravado(), antes);
    }
}

TEST_F(ParametrosTerminal, OkGravaConfirmaEEncerra) {
    frmParametro dlg(a.ctx);
    preparar(dlg.logica());
    ASSERT_TRUE(dlg.Form_Load());
    // Entry 0 is "(Selecione)", so the index is the port number itself: index 5 is stored as
    // PORTACOM 5 and written to the ini file as COM5.
    dlg.findChild<QComboBox*>("cboPorta")->setCurrentIndex(5);
    dlg.findChild<QLineEdit*>("Msk_CNPJ_Cartao")->setText("11222333000181");
    ASSERT_EQ(dlg.logica().btOK_Click(dlg.valores()), FrmParametrosLogica::Gravacao::Encerrar);
    EXPECT_EQ(a.msg.textos().last(), "Dados Gravados com Sucesso!\r\nSistema será Fechado!");
    EXPECT_EQ(encerrado, 1);
    // A save has to reach the running program as well as the tables. The CNPJ goes into OBS of the
    // FORMAP4 row, whose VALOR stays CARTAO.
    EXPECT_EQ(a.g.PortaECF, 5);
    EXPECT_EQ(a.g.CNPJCredenciadora, "11222333000181");
    EXPECT_TRUE(linhasGravadas().contains("PORTACOM=5"));
    EXPECT_TRUE(linhasGravadas().contains("FORMAP4=CARTAO|11222333000181"));
    EXPECT_EQ(Arq_INI::ler(a.amb.caminhoWindows("C:\\Windows\\System32\\BemaFI32.ini"), "Sistema", "Porta"), "COM5");
    EXPECT_FALSE(chamadas.contains("Atualiza_Tb_ECF_Servidor")); // stand-alone: nothing to the server
}

TEST_F(ParametrosTerminal, ValoresNovosGravadosNoFormatoDasTabelas) {
    sql("DELETE FROM PARAMETROS WHERE DESCRICAO IN ('TefTecBan','TefHiper','BALANCA','BP','BPC','MBalanca')");
    // With this folder gone, ticking Chk_Hiper cannot hold: the save stores TefHiper as 0 and a
    // box tells the user so, while the other values are still written.
    QDir(a.amb.caminhoWindows("C:\\HiperTEF")).removeRecursively();
    // The edited values go into the controls through MostraDadosLocal and are read again by
    // pelaJanela, so the controls take part in the test. The rows deleted above force the save to
    // insert them instead of updating.
    ASSERT_EQ(pelaJanela([](frmParametro& d) {
                  auto v = d.valores();
                  v.chkRede = true;
                  v.Txt_IPConexao = " 10.0.0.2 ";
                  v.Chk_TecBan = true;
                  v.Chk_Hiper = true;
                  v.cboTipo = "Valor";
                  // The two lengths are stored side by side in one row: 5 for the code and 8 for
                  // the value give BALANCA=58.
                  v.Cmb_BalancaBarras_Cod = "5";
                  v.Cmb_BalancaBarras_Val = "8";
                  v.Chk_Pesadora = true;
                  // Port and parameter also share a row, two digits each: COM16 with "06" becomes
                  // BPC=1606.
                  v.Cmb_BalancaPesadora_Porta = "COM16";
                  v.Cmb_BalancaPesadora_Par = "06";
                  v.Combo_Marca_Balanca = " Marca Digitada ";
                  // Stored with zeros in front up to six digits, so 12 becomes 000012.
                  v.Txt_Identificador = "12";
                  v.Txt_Token = " novo-csc ";
                  // The value -1 is not stored as such: the row ends up with Tipo_Emissao 1,
                  // although it was seeded with 0.
                  v.tipoEmissao = -1;
                  d.MostraDadosLocal(v);
              }),
              FrmParametrosLogica::Gravacao::Gravado);
    // Whole lines are compared, so the description that goes into OBS of a new row is checked
    // along with its value. The blanks typed around the address, the brand and the token must be
    // gone.
    const QStringList g = linhasGravadas();
    for (const char* esperado :
         {"REDE=1|SISTEMA EM REDE: 1 SIM / 0 NAO", "IPCONEXAO=10.0.0.2|IP DO SERVIDOR", "TIPO=1|BALANCA: 0 QUANTIDADE / 1 VALOR",
          "TefTecBan=1|", "TefHiper=0|", "ID_TEF=1|", "BALANCA=58|", "BP=1|", "BPC=1606|",
          "MBalanca=Marca Digitada|ELGIN(4) / FILIZOLA(4) / TOLEDO(4) / URANO(5)",
          "NFCe=001|/logo.bmp|1|0|000012|novo-csc|Termica|Laser|0|1"})
        EXPECT_TRUE(g.contains(QString::fromUtf8(esperado))) << esperado << "\n" << gravado();
    EXPECT_TRUE(a.msg.textos().contains("TEF HIPERCard não instalado neste Terminal!"));
    // REDE was switched on above, so the printer row also goes to the server; the stand-alone save
    // in the test before must not do that.
    EXPECT_TRUE(chamadas.contains("Atualiza_Tb_ECF_Servidor"));
    // The token is sealed in the file, never in the clear.
    QSqlQuery q(a.pasta.banco());
    ASSERT_TRUE(q.exec("SELECT Token FROM Tb_Configuracao_NFCe") && q.next());
    EXPECT_FALSE(q.value(0).toString().contains("novo-csc"));
}

// ---- refused values and failures leave everything as it was ----

TEST_F(ParametrosTerminal, ValoresRecusadosNaoGravamNada) {
    // The weighing scale is on and has a valid port and parameter, so the last two cases each
    // spoil one part of a setting that is in use.
    defineParametro("BP", "1");
    defineParametro("BPC", "0503");
    // Each case spoils one field of an otherwise valid dialog, so the box can be traced to that
    // field. A length of 10 cannot fit the BALANCA row, which has one digit for each length: 47
    // means 4 and 7.
    const QList<QPair<const char*, std::function<void(ValoresParametros&)>>> casos = {
        {"porta (Selecione)", [](ValoresParametros& v) { v.cboPorta = 0; }},
        {"porta nenhuma", [](ValoresParametros& v) { v.cboPorta = -1; }},
        {"codigo 10", [](ValoresParametros& v) { v.Cmb_BalancaBarras_Cod = "10"; }},
        {"valor 10", [](ValoresParametros& v) { v.Cmb_BalancaBarras_Val = "10"; }},
        {"pesadora (Selecione)", [](ValoresParametros& v) { v.Cmb_BalancaPesadora_Porta = "(Selecione)"; }},
        {"pesadora sem parametro", [](ValoresParametros& v) { v.Cmb_BalancaPesadora_Par = ""; }},
    };
    const std::string antes = gravado();
    for (const auto& [nome, mexer] : casos) {
        SCOPED_TRACE(nome);
        // Boxes from the case before are dropped, so that the count of one below belongs to this
        // case alone.
        a.msg.caixas.clear();
        frmParametro dlg(a.ctx);
        preparar(dlg.logica());
        ASSERT_TRUE(dlg.Form_Load());
        auto v = dlg.valores();
        mexer(v);
        dlg.MostraDadosLocal(v);
        EXPECT_EQ(dlg.logica().btOK_Click(dlg.valores()), FrmParametrosLogica::Gravacao::Recusado);
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
        EXPECT_EQ(gravado(), antes);
        EXPECT_EQ(encerrado, 0);
    }
}

// The same port 0 is refused for BEMATECH in the test above. An NFC-e terminal may have no port,
// so there it is saved as it stands.
TEST_F(ParametrosTerminal, PortaZeroAceitaNaNFCe) {
    a.g.TecnologiaECF = "NFC-e";
    a.g.PortaECF = 0;
    sql("UPDATE Tb_ECF SET PORTACOM = 0");
    EXPECT_EQ(pelaJanela(), FrmParametrosLogica::Gravacao::Gravado);
    EXPECT_TRUE(linhasGravadas().contains("PORTACOM=0"));
}

TEST_F(ParametrosTerminal, FalhaNoBancoDeixaTudoComoEstava) {
    // RAISE(ABORT) undoes only the statement that fired the trigger; rows written earlier in the
    // same transaction would stay. An unchanged snapshot therefore shows that the save itself
    // rolls back.
    sql("CREATE TRIGGER falha BEFORE UPDATE ON PARAMETROS WHEN NEW.DESCRICAO = 'FORMAP4' "
        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    const std::string antes = gravado();
    // The edits are spread over the three tables: the port in Tb_ECF, the network flag in
    // PARAMETROS, the series and token in Tb_Configuracao_NFCe. A partial write in one of them
    // would change the snapshot.
    const auto r = pelaJanela([](frmParametro& d) {
        auto v = d.valores();
        v.cboPorta = 7;
        v.chkRede = true;
        v.Txt_Serie = "009";
        v.Txt_Token = "outro";
        d.MostraDadosLocal(v);
    });
    EXPECT_EQ(r, FrmParametrosLogica::Gravacao::Falhou);
    EXPECT_EQ(gravado(), antes);
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_TRUE(a.msg.caixas.last().texto.startsWith("Erro ao Atualizar Parametros!\r\nOs parâmetros não foram alterados."));
    // The globals must not run ahead of the tables: they keep port 3 and series 001 although the
    // dialog held 7 and 009.
    EXPECT_EQ(a.g.PortaECF, 3);
    EXPECT_EQ(a.g.SerieNFCe, "001");
    EXPECT_FALSE(chamadas.contains("Atualiza_Tb_ECF_Servidor"));
    // The reason is in the day's log.
    QFile log(Funcoes_Genericas::arquivoLog(a.amb.pastaPrograma, a.relogio.hoje()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is decoded as Latin-1, so the accented words of the message match only if they were
    // written in that encoding.
    const QString linhas = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(linhas.contains("Erro ao Atualizar Parametros! Os parâmetros não foram alterados: ") &&
                linhas.contains("disco cheio"))
        << linhas.toStdString();
}

// A fresh data folder has no NFC-e settings row: the save adds it with the dialog's values, so
// what the dialog calls saved is there at the next start.
TEST_F(ParametrosTerminal, PastaNovaSemConfiguracaoNFCeGravaALinha) {
    sql("DELETE FROM Tb_Configuracao_NFCe");
    EXPECT_EQ(pelaJanela([](frmParametro& d) {
                  auto v = d.valores();
                  v.cboPorta = 4;
                  v.Txt_Serie = QStringLiteral("009");
                  d.MostraDadosLocal(v);
              }),
              FrmParametrosLogica::Gravacao::Gravado)
        << a.msg.textos().join(" | ").toStdString();
    const QStringList linhas = linhasGravadas();
    EXPECT_TRUE(linhas.contains("PORTACOM=4"));
    // The size check below shows that the save added one row and not two. Serie is the first
    // column in the snapshot, so the line has to start with the series typed.
    const QStringList nfce = linhas.filter(QRegularExpression(QStringLiteral("^NFCe=")));
    ASSERT_EQ(nfce.size(), 1) << linhas.join(" | ").toStdString();
    EXPECT_TRUE(nfce[0].startsWith("NFCe=009|")) << nfce[0].toStdString();
}

TEST_F(ParametrosTerminal, SemLinhaDoECFEncerraSemGravar) {
    sql("DELETE FROM Tb_ECF");
    const std::string antes = gravado();
    // pelaJanela does not press OK, so the request to close counted below comes from
    // GravaParametros itself when it finds no printer row.
    EXPECT_EQ(pelaJanela(), FrmParametrosLogica::Gravacao::Encerrar);
    EXPECT_EQ(a.msg.textos(), QStringList{"Erro ao Atualizar Parametros!"});
    EXPECT_EQ(encerrado, 1);
    EXPECT_EQ(gravado(), antes);
}

// ---- load ----

TEST_F(ParametrosTerminal, CargaMostraOsValoresComoOSistema) {
    // Only some stored values tick the box: the round trip uses 1, while -1 loads as not ticked.
    defineParametro("REDE", "-1");
    // The row is split by position, 4 for the code and 1 for the value; the rest does not turn the
    // second part into 10.
    defineParametro("BALANCA", "410");
    defineParametro("MBalanca", "Toledo");
    defineParametro("PATHDADOS", " \\\\srv\\d ");
    // Port 14 has no entry in the list, so nothing is selected and the index is -1, which the save
    // refuses until the user picks a port.
    a.g.PortaECF = 14;
    a.g.MarcaBalanca = 9;
    frmParametro dlg(a.ctx);
    preparar(dlg.logica());
    ASSERT_TRUE(dlg.Form_Load());
    const auto v = dlg.valores();
    EXPECT_FALSE(v.chkRede);
    EXPECT_EQ(v.cboPorta, -1);
    EXPECT_EQ(v.Cmb_BalancaBarras_Cod, "4");
    EXPECT_EQ(v.Cmb_BalancaBarras_Val, ""); // "1" is no length the list offers
    EXPECT_EQ(v.Combo_Marca_Balanca, "Não Informada");
    EXPECT_EQ(a.g.MarcaBalanca, 9);
    EXPECT_EQ(v.txtMapeamento, " \\\\srv\\d ");
    EXPECT_EQ(v.Msk_CNPJ_Cartao, "");
    EXPECT_EQ(v.Txt_Serie, "001");
    EXPECT_FALSE(dlg.findChild<QLineEdit*>("txtMapeamento")->isEnabled());
    EXPECT_FALSE(dlg.abas()->isTabVisible(4)); // not an NFC-e terminal
    EXPECT_EQ(dlg.abas()->currentIndex(), 0);
    // Padding reaches six digits for the identifier and three for the series. A longer series such
    // as 1234 or one with a letter such as A1 is left as typed, neither cut nor filled.
    EXPECT_EQ(FrmParametrosLogica::formataIdentificador("12"), "000012");
    EXPECT_EQ(FrmParametrosLogica::formataSerie("7"), "007");
    EXPECT_EQ(FrmParametrosLogica::formataSerie("1234"), "1234");
    EXPECT_EQ(FrmParametrosLogica::formataSerie("A1"), "A1");
}

TEST_F(ParametrosTerminal, GuardaDaAbaDeRede) {
    frmParametro dlg(a.ctx);
    preparar(dlg.logica());
    ASSERT_TRUE(dlg.Form_Load());
    auto* mapa = dlg.findChild<QLineEdit*>("txtMapeamento");
    // The text now differs from what was loaded, so leaving the first tab is refused: the index
    // falls back to 0 and a box asks for the data to be saved first. Emptying the field below lets
    // the same move through without a second box.
    mapa->setText("\\\\outro");
    dlg.abas()->setCurrentIndex(2);
    EXPECT_EQ(dlg.abas()->currentIndex(), 0);
    EXPECT_EQ(a.msg.textos(), QStringList{"Você alterou os parâmetros de Rede.\r\nFavor gravar estes dados para prosseguir."});
    mapa->setText("");
    dlg.abas()->setCurrentIndex(2);
    EXPECT_EQ(dlg.abas()->currentIndex(), 2);
    EXPECT_EQ(a.msg.caixas.size(), 1);
}

// ---- maintenance buttons ----

TEST_F(ParametrosTerminal, HorarioDeVeraoPorTecnologia) {
    // The logic runs here without a window. The returned value tells the dialog whether to close,
    // and of the printers tried only YANCO with its window hook set gives true.
    FrmParametrosLogica l(a.ctx);
    preparar(l);
    EXPECT_FALSE(l.cmd_Horaio_Ver_Click());
    EXPECT_EQ(chamadas, QStringList{"ProgramaHorarioVerao"});
    // Yanco: until its window exists the dialog stays open and a box says so.
    a.g.TecnologiaECF = "YANCO";
    EXPECT_FALSE(l.cmd_Horaio_Ver_Click());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Horário de verão da impressora YANCO ainda não disponível nesta versão.");
    // Even an empty function counts as a window that exists, which is enough to change the answer
    // from false to true.
    l.Frm_Horario_Ver_Yanco = [] {};
    EXPECT_TRUE(l.cmd_Horaio_Ver_Click());
    a.msg.caixas.clear();
    a.g.TecnologiaECF = "NCR";
    EXPECT_FALSE(l.cmd_Horaio_Ver_Click());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].titulo, "ATENÇÃO");
    a.g.TecnologiaECF = "DARUMA";
    EXPECT_FALSE(l.cmd_Horaio_Ver_Click());
    // Still the single call made for BEMATECH: none of the other technologies reached
    // ProgramaHorarioVerao.
    EXPECT_EQ(chamadas.size(), 1);
}

// The daylight-saving button waits for a printer the console has initialised.
TEST_F(ParametrosTerminal, HorarioDeVeraoSoComImpressoraInicializada) {
    Console console(a.ctx);
    a.ctx.console = &console;
    frmParametro dlg(a.ctx);
    preparar(dlg.logica());
    EXPECT_TRUE(dlg.Form_Load());
    auto* botao = dlg.findChild<QWidget*>(QStringLiteral("cmd_Horaio_Ver"));
    ASSERT_TRUE(botao);
    EXPECT_FALSE(botao->isEnabled()) << "the console still shows \">>> NÃO INICIALIZADA <<<\"";
    // The status is read again when horarioVeraoHabilitado is called, so the change counts without
    // loading the dialog a second time.
    console.painelEditavel().txtStatus = QStringLiteral("Inicializada");
    EXPECT_TRUE(dlg.logica().horarioVeraoHabilitado());
    // console is a local of this test and is destroyed before the fixture, so the context must not
    // keep its address.
    a.ctx.console = nullptr;
}

TEST_F(ParametrosTerminal, CorrigirTEFRecusaPendenteConfirmaERegistra) {
    // Makes an empty file, with its folders, at the place where the test's Windows root maps the
    // path, and returns the real path for the later checks.
    auto arquivo = [&](const char* caminho) {
        const QString p = a.amb.caminhoWindows(QString::fromLatin1(caminho));
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    };
    arquivo("C:\\tef_dial\\tef_dial.exe");
    const QString resposta = arquivo("C:\\tef_dial\\Resp\\IntPos.001");
    const QString req = arquivo("C:\\tef_dial\\Req\\IntPos.tmp");
    const QString semPrograma = arquivo("C:\\tef_dial\\Amex\\Req\\IntPos.001"); // Amex.exe missing
    FrmParametrosLogica l(a.ctx);
    preparar(l);

    l.Cmd_LimpaTEF_Click(); // an answer not read yet
    EXPECT_TRUE(QFile::exists(resposta));
    // The unread answer is removed next, so the transaction flag is the only thing left that can
    // stop the clean-up. Each of the two refusals adds one box, hence the count of 2.
    a.g.TransacaoTEFEmCurso = 1;
    QFile::remove(resposta);
    const QString status = arquivo("C:\\tef_dial\\Resp\\IntPos.Sts");
    l.Cmd_LimpaTEF_Click(); // a transaction under way
    a.g.TransacaoTEFEmCurso = 0;
    EXPECT_EQ(a.msg.caixas.size(), 2);
    EXPECT_TRUE(QFile::exists(status) && QFile::exists(req));

    // Now nothing blocks the clean-up and the user is asked. Answering no leaves the files in
    // place and starts no program.
    a.msg.responder(Resposta::Nao);
    l.Cmd_LimpaTEF_Click();
    EXPECT_TRUE(QFile::exists(status) && QFile::exists(req));
    EXPECT_TRUE(chamadas.isEmpty());

    // After a yes the files of the installed manager are deleted and its program is started again.
    // The Amex file stays, because there is no program in that folder to go with it.
    a.msg.responder(Resposta::Sim);
    l.Cmd_LimpaTEF_Click();
    EXPECT_FALSE(QFile::exists(status));
    EXPECT_FALSE(QFile::exists(req));
    EXPECT_TRUE(QFile::exists(semPrograma));
    EXPECT_EQ(chamadas, QStringList{"inicia tef_dial.exe"});
    QFile log(Funcoes_Genericas::arquivoLog(a.amb.pastaPrograma, a.relogio.agora().date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(texto.contains("IntPos.Sts") && texto.contains("IntPos.tmp")) << texto.toStdString();
}

TEST_F(ParametrosTerminal, RestaurarPedeConfirmacaoEDireito) {
    FrmParametrosLogica l(a.ctx);
    preparar(l);
    // A pending reduction makes this a two-step job with a right for each step. Answering no to
    // the question stops it before a right is even asked for.
    reducaoPendente = true;
    a.msg.responder(Resposta::Nao);
    EXPECT_FALSE(l.Command4_Click());
    EXPECT_TRUE(chamadas.isEmpty());

    // Refused at the first right, the button asks for no second one, runs nothing on the printer
    // and does not close the program.
    autorizar = false;
    a.msg.responder(Resposta::Sim);
    EXPECT_FALSE(l.Command4_Click());
    EXPECT_EQ(chamadas, QStringList{"autorizar bFim_Turno"});
    EXPECT_EQ(encerrado, 0);

    chamadas.clear();
    autorizar = true;
    a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(l.Command4_Click());
    // The order matters: both rights are obtained before the first printer command, so a refusal
    // cannot leave the job half done.
    EXPECT_EQ(chamadas, (QStringList{"autorizar bFim_Turno", "autorizar bCancelamento", "ReducaoZ", "CancelaCupomAtual"}));
    EXPECT_EQ(encerrado, 1);

    chamadas.clear();
    // With no reduction pending, its right and its command both drop out and only the cancellation
    // remains.
    reducaoPendente = false;
    a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(l.Command4_Click());
    EXPECT_EQ(chamadas, (QStringList{"autorizar bCancelamento", "CancelaCupomAtual"}));
}

// Pictures of each tab for scripts/screenshot-parametros.sh (only when it asks for them).
TEST_F(ParametrosTerminal, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_PARAMETROS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_PARAMETROS não definido";
    // The NFC-e tab is hidden for other technologies, so this setting is needed to get a picture
    // of it.
    a.g.TecnologiaECF = "NFC-e";
    a.g.ModeloECF = "NFC-e 4.00";
    a.g.NivelAcesso = "G";
    defineParametro("BP", "1");
    defineParametro("BPC", "0502");
    defineParametro("BALANCA", "47");
    sql("UPDATE PARAMETROS SET OBS = '12345678000195' WHERE DESCRICAO = 'FORMAP4'");
    frmParametro dlg(a.ctx);
    preparar(dlg.logica());
    ASSERT_TRUE(dlg.Form_Load());
    dlg.show();
    for (int i = 0; i < dlg.abas()->count(); ++i) {
        dlg.abas()->setCurrentIndex(i);
        // Lets Qt lay out and paint the tab just selected before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(dlg.grab().save(QStringLiteral("%1/parametros-aba%2.png").arg(pasta).arg(i)));
    }
}

} // namespace
} // namespace lumivo::teste
