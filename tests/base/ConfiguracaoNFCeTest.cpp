// NF-e and NFC-e settings: the server row, its sealed local copy, the terminal's row, the
// environment mapping and nfceconfig.ini. Secrets never reach the file, the INI or the log in clear.
#include "base/ConfiguracaoNFe.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/ParametrosRede.h"
#include "base/AmbienteNFCe.h"
#include "base/Grava_Config_NFCe.h"
#include "ParametrosRedeFixture.h"

#include <QDirIterator>

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::Funcoes_Genericas;

namespace {

// The load and save tests build a Terminal with its own shared state, local database and INI path,
// run the call under test, then compare up to three places: the EstadoGlobal fields, the local
// Tb_Configuracao_NFCe row and the INI keys. Tests that need a server row seed Tb_Configuracao_NFe
// through nfeNoServidor and are guarded by LUMIVO_EXIGE_SERVIDOR. The load and save calls return
// an optional failure, so EXPECT_FALSE on one of them means it succeeded. Three tests finish with
// semSegredoEmClaro, which closes the databases and therefore has to come last.
const QString Pin = QStringLiteral("PIN-4321-SEGREDO");
const QString SenhaEmail = QStringLiteral("senha-do-email-xyz");
const QString Csc = QStringLiteral("CSC0123456789ABCDEF0123456789ABCDEF");

// Tipo_Certificado goes in with blanks around it, which lets a test tell the value in memory, kept
// as stored, from the trimmed local copy. A time zone left out is stored as Null.
void nfeNoServidor(QSqlDatabase db, const QVariant& ambiente, const QVariant& fuso = QVariant(),
                   const QVariant& senha = SenhaEmail) {
    // The four markers fall on PinCode, Senha, Ambiente and Fuso_Horario, so the value list must
    // keep that order. A new marker between them shifts the ones after it.
    executa(db, QStringLiteral("INSERT INTO Tb_Configuracao_NFe (nNFCe, Tipo_Certificado, PinCode, Nome_Certificado, "
                               "Obs, Zerar_Totalizadores, Aliquota_Credito, SMTP, Porta, Usuario, Senha, Autenticacao, "
                               "Ambiente, Fuso_Horario) VALUES (150, ' 0 ', ?, 'certificado.pfx', 'obs', 1, 2.5, "
                               "'smtp.boavista.com.br', '587', 'nfce', ?, 1, ?, ?)"),
            {Pin, senha, ambiente, fuso});
}

// The column name is spliced into the SQL because a bound value cannot stand for a name; pass
// literals only. With no WHERE or ORDER BY, the answer is definite only while the table holds one
// row.
QVariant local(Terminal& t, const char* coluna) {
    return valor(t.local(), QStringLiteral("SELECT %1 FROM Tb_Configuracao_NFCe").arg(QLatin1String(coluna)));
}

QString iniAmbiente(Terminal& t) { return Arq_INI::ler(t.ini(), QStringLiteral("NFCE"), QStringLiteral("Ambiente")); }

// Every file the terminal writes: the database, the INI files and the log.
void semSegredoEmClaro(Terminal& t, const QStringList& segredos) {
    // Connections are closed before the scan, so the files are read with no database still open on
    // them. Queries made after this point cannot count on an earlier handle.
    Banco::fecharTodas();
    QDirIterator it(t.a.pasta.caminho(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        const QByteArray dados = conteudo(arquivo);
        for (const QString& s : segredos) {
            // The search runs over raw bytes, so a binary database and a text file go through the
            // same check, and the message tells which file held the secret.
            EXPECT_FALSE(dados.contains(s.toUtf8())) << s.toStdString() << " em claro em " << arquivo.toStdString();
        }
    }
}

} // namespace

TEST(AmbienteNFCe, SoProducaoExplicitaEhProducao) {
    using namespace lumivo::Funcoes_NFCe;
    // Only the number 1 selects production. Any other number tried here, even a negative one,
    // gives tpAmb 2, the test environment of the NF-e layout, so a doubtful setting cannot issue
    // real notes.
    EXPECT_TRUE(AmbienteProducao(qint16(1)));
    for (qint16 a : {qint16(0), qint16(2), qint16(3), qint16(-1)}) {
        EXPECT_FALSE(AmbienteProducao(a)) << a;
        EXPECT_EQ(TpAmb(a), 2) << a;
    }
    EXPECT_EQ(TpAmb(1), 1);
    // The QVariant form trims text before reading it, so " 1 " counts as 1. Null, empty text and
    // the word itself do not.
    EXPECT_TRUE(AmbienteProducao(QVariant(QStringLiteral(" 1 "))));
    for (const QVariant& v : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("producao")), QVariant(2)})
        EXPECT_FALSE(AmbienteProducao(v)) << v.toString().toStdString();
}

TEST(LeConfiguracaoNFe, AmbienteNoArquivoNaVariavelENaCopia) {
    LUMIVO_EXIGE_SERVIDOR();
    struct Caso {
        // What the server row holds; arquivo is then the Ambiente key expected in the INI,
        // variavel the value in the shared state and copia the column in the local row.
        QVariant servidor;
        QString arquivo;
        int variavel, copia;
    } casos[] = {
        {0, QStringLiteral("2"), 2, 2},
        {1, QStringLiteral("1"), 1, 1},
        {2, QStringLiteral("2"), 2, 2}, // not an explicit production setting
        {QVariant(), QString(), 2, 2},  // no file write; 0 at a first start becomes 2
    };
    for (const Caso& c : casos) {
        // A new terminal for each case keeps an INI key or local row of one case from answering
        // for the next: the Null case expects an empty key right after a case that wrote 2.
        Terminal t(Servidor::Respondendo, false);
        nfeNoServidor(t.servidor(), c.servidor);
        EXPECT_FALSE(LeConfiguracaoNFe(t.ctx()));
        EXPECT_EQ(iniAmbiente(t), c.arquivo) << c.servidor.toString().toStdString();
        EXPECT_EQ(t.g().AmbienteNFCe, c.variavel) << c.servidor.toString().toStdString();
        EXPECT_EQ(local(t, "Ambiente").toInt(), c.copia) << c.servidor.toString().toStdString();
    }
}

TEST(LeConfiguracaoNFe, ValoresECopiaSelada) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, false);
    // The loads below share this terminal and build on each other, so their order matters: what
    // the first one seals is what the later ones must preserve and finally reopen.
    nfeNoServidor(t.servidor(), 1, QStringLiteral("-02:00:00"));
    EstadoGlobal& g = t.g();
    ASSERT_FALSE(LeConfiguracaoNFe(t.ctx()));

    EXPECT_DOUBLE_EQ(g.NumeroNFCeConfiguracao, 150);
    EXPECT_EQ(g.CertificadoTipo, QStringLiteral(" 0 ")); // as stored
    EXPECT_EQ(g.CertificadoPinCode, Pin);
    EXPECT_EQ(g.SMTPSenha, SenhaEmail);
    EXPECT_TRUE(g.AutorizaTotalizadoresZerados);
    EXPECT_TRUE(g.SMTPAutenticacao);
    EXPECT_DOUBLE_EQ(g.AliquotaCredito, 2.5);
    // The zone is held as six characters: "-02:00:00" is cut to "-02:00", and further down "-3" is
    // filled up with four blanks.
    EXPECT_EQ(g.FusoHorario, QStringLiteral("-02:00"));

    // Unlike the value in memory, the copy is trimmed: " 0 " is stored as "0".
    EXPECT_EQ(local(t, "Tipo_Certificado").toString(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(local(t, "nNFCe").toDouble(), 150);
    for (const char* coluna : {"PinCode", "Senha"})
        EXPECT_TRUE(CofreSegredos::ehSelado(local(t, coluna).toString())) << coluna;
    // ehSelado looks only at the stored text. Opening it and comparing with a filled optional
    // proves both that this terminal's key works and that the PIN is intact.
    EXPECT_EQ(t.a.cofre->desproteger(local(t, "PinCode").toString()), std::optional<QString>(Pin));

    // An empty server password empties the value, not the local copy; nNFCe 0 keeps the copy's.
    executa(t.servidor(), QStringLiteral("UPDATE Tb_Configuracao_NFe SET Senha = '', nNFCe = 0, Fuso_Horario = '-3'"));
    // The sealed text itself is kept for comparison, not its opened value, so the column has to be
    // left untouched.
    const QVariant seladaAntes = local(t, "Senha");
    ASSERT_FALSE(LeConfiguracaoNFe(t.ctx()));
    EXPECT_EQ(g.SMTPSenha, QString());
    EXPECT_EQ(local(t, "Senha"), seladaAntes);
    EXPECT_DOUBLE_EQ(local(t, "nNFCe").toDouble(), 150);
    EXPECT_EQ(g.FusoHorario, QStringLiteral("-3    "));

    executa(t.servidor(), QStringLiteral("UPDATE Tb_Configuracao_NFe SET Fuso_Horario = NULL"));
    ASSERT_FALSE(LeConfiguracaoNFe(t.ctx()));
    // Null does not keep the "-3" read just before; it gives the default zone.
    EXPECT_EQ(g.FusoHorario, QStringLiteral("-03:00"));

    // The server away: the sealed copy stands in, opened in memory.
    EstadoGlobal novo;
    // g refers to the shared state, so it now shows the blank one. The PIN and password found
    // below can only come from the local copy.
    t.a.g = novo;
    t.a.form2.Ado_ParametrosRede.apontar(FonteDados::doServidor(ServidorConfig{
        QStringLiteral("127.0.0.1"), portaFechada(), QStringLiteral("x"), QStringLiteral("x"), {}, 3,
        QStringLiteral("disable")}));
    // A server that cannot be reached is no failure for the load: it answers from the copy and
    // returns empty.
    EXPECT_FALSE(LeConfiguracaoNFe(t.ctx()));
    EXPECT_EQ(g.CertificadoPinCode, Pin);
    // The second load emptied this in memory but spared the column, so the password from the first
    // load comes back.
    EXPECT_EQ(g.SMTPSenha, SenhaEmail);
    EXPECT_EQ(g.CertificadoNome, QStringLiteral("certificado.pfx"));
    EXPECT_EQ(g.AmbienteNFCe, 1);
    EXPECT_EQ(g.FusoHorario, QStringLiteral("-03:00"));
    EXPECT_EQ(iniAmbiente(t), QStringLiteral("1"));

    semSegredoEmClaro(t, {Pin, SenhaEmail});
}

TEST(LeConfiguracaoNFe, SemLinhaNoServidorAindaGravaACopia) {
    LUMIVO_EXIGE_SERVIDOR();
    Terminal t(Servidor::Respondendo, false);
    // An earlier number that must not survive: without a server row it goes to 0 instead of
    // staying 9.
    t.g().NumeroNFCeConfiguracao = 9;
    EXPECT_FALSE(LeConfiguracaoNFe(t.ctx()));
    EXPECT_DOUBLE_EQ(t.g().NumeroNFCeConfiguracao, 0);
    EXPECT_EQ(t.g().AmbienteNFCe, 2);
    EXPECT_EQ(local(t, "Ambiente").toInt(), 2);
    // Environment 2 was assumed here, not read, so it reaches the variable and the copy but no INI
    // file is created for it.
    EXPECT_FALSE(QFile::exists(t.ini()));
}

TEST(ConfiguracaoNFCe, LeEGravaALinhaDoTerminal) {
    Terminal t(Servidor::Silencioso, false);
    EstadoGlobal& g = t.g();
    // No row: nothing read; the save adds the row with the values, which the next start reads.
    g.SerieNFCe = QStringLiteral("7");
    g.TokenNFCe = Csc;
    g.TipoEmissaoNFCe = 1;
    g.ImpressoraDANFe = QStringLiteral("DANFE");
    // Finding no row is not a failure, and the four values set above stay in memory for the save
    // that follows.
    EXPECT_FALSE(LeConfiguracaoNFCe(t.ctx()));
    EXPECT_FALSE(GravaConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(valor(t.local(), QStringLiteral("SELECT COUNT(*) FROM Tb_Configuracao_NFCe")).toInt(), 1);
    // Clearing the state between save and load makes the row the only source of the values checked
    // next.
    g = EstadoGlobal{};
    ASSERT_FALSE(LeConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(g.SerieNFCe, QStringLiteral("7"));
    EXPECT_EQ(g.TokenNFCe, Csc);
    EXPECT_EQ(g.TipoEmissaoNFCe, 1);
    EXPECT_EQ(g.ImpressoraDANFe, QStringLiteral("DANFE"));
    EXPECT_TRUE(CofreSegredos::ehSelado(local(t, "Token").toString()));
    // The next step needs its hand-written row to be the only one, since local reads without a
    // filter.
    executa(t.local(), QStringLiteral("DELETE FROM Tb_Configuracao_NFCe"));

    // A row written before secrets were sealed: the plain CSC is taken, and sealed at the next save.
    executa(t.local(), QStringLiteral("INSERT INTO Tb_Configuracao_NFCe (Serie, LogoTipo, Tipo_Emissao, ID_Token, Token, "
                                      "Impressora_DANFe, Impressora_NFiscal, NFiscal_Confirmar, Fiscal_Confirmar) "
                                      "VALUES ('1', 'logo.bmp', 1, ' 000001 ', ?, ' DANFE ', NULL, 1, 0)"),
            QVariantList{QString(QStringLiteral(" ") + Csc + QStringLiteral(" "))});
    g = EstadoGlobal{};
    g.ImpressoraNaoFiscal = QStringLiteral("anterior");
    ASSERT_FALSE(LeConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(g.SerieNFCe, QStringLiteral("1"));
    EXPECT_EQ(g.TipoEmissaoNFCe, 1);
    // Texts are trimmed on reading, and the identifier stays text, so its leading zeros survive.
    EXPECT_EQ(g.IdTokenNFCe, QStringLiteral("000001"));
    EXPECT_EQ(g.TokenNFCe, Csc);
    EXPECT_EQ(g.ImpressoraDANFe, QStringLiteral("DANFE"));
    EXPECT_EQ(g.ImpressoraNaoFiscal, QStringLiteral("anterior")); // Null keeps it
    EXPECT_TRUE(g.ConfirmaImpressaoNaoFiscal);
    EXPECT_FALSE(g.ConfirmaImpressaoFiscal);

    // Saving with an empty series and CSC keeps the stored ones; an empty logo is stored empty.
    g.SerieNFCe = QStringLiteral(" ");
    g.LogoTipoNFCe.clear();
    ASSERT_FALSE(GravaConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(local(t, "Serie").toString(), QStringLiteral("1"));
    EXPECT_EQ(local(t, "LogoTipo").toString(), QString());
    // That save still had the CSC in memory and replaced the plain text by a sealed one. The next
    // save runs with it cleared and must leave this very text in place.
    const QString token = local(t, "Token").toString();
    EXPECT_TRUE(CofreSegredos::ehSelado(token));
    g.TokenNFCe.clear();
    ASSERT_FALSE(GravaConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(local(t, "Token").toString(), token);
    ASSERT_FALSE(LeConfiguracaoNFCe(t.ctx()));
    EXPECT_EQ(g.TokenNFCe, Csc);

    // A sealed CSC from another terminal's key is never handed on as it is.
    CofreSegredos outro(t.a.pasta.arquivo(QStringLiteral("outro")));
    QDir().mkpath(t.a.pasta.arquivo(QStringLiteral("outro")));
    const auto alheio = outro.proteger(QStringLiteral("CSC-ALHEIO"));
    ASSERT_TRUE(alheio);
    executa(t.local(), QStringLiteral("UPDATE Tb_Configuracao_NFCe SET Token = ?"), {*alheio});
    ASSERT_FALSE(LeConfiguracaoNFCe(t.ctx()));
    // Not being able to open the value is no failure: the load succeeds and the CSC already in
    // memory stays, instead of the sealed text or the other terminal's CSC.
    EXPECT_EQ(g.TokenNFCe, Csc);

    // A Tipo_Emissao beyond a byte is a failure that changes nothing stored.
    executa(t.local(), QStringLiteral("UPDATE Tb_Configuracao_NFCe SET Tipo_Emissao = 300"));
    const auto falha = LeConfiguracaoNFCe(t.ctx());
    ASSERT_TRUE(falha);
    // 300 is above 255, the top of a byte. The load reports an overflow rather than wrapping it to
    // 44, and the 1 read earlier stays in memory.
    EXPECT_EQ(falha->numero, ErroEstouro);
    EXPECT_EQ(g.TipoEmissaoNFCe, 1);

    semSegredoEmClaro(t, {Csc});
}

TEST(Grava_Config_NFCe, ChavesDoArquivoNaOrdem) {
    Terminal t(Servidor::Silencioso, false);
    EstadoGlobal& g = t.g();
    g.EmitenteUF = QStringLiteral(" PR ");
    g.EmitenteCNPJ = QStringLiteral("12345678000195");
    g.CertificadoTipo = QStringLiteral(" 1 ");
    g.CertificadoNome = QStringLiteral("certificado.pfx");
    g.SMTPServidor = QStringLiteral("smtp.boavista.com.br");
    g.EmitenteEmailResponsavel = QStringLiteral("nfce@boavista.com.br");
    g.SMTPUsuario = QStringLiteral("nfce");
    g.SMTPPorta = QStringLiteral("587");
    // This password, the CSC and the PIN are filled in so that the empty Senha key and the closing
    // scan have something to prove.
    g.SMTPSenha = SenhaEmail;
    g.LogoTipoNFCe = QStringLiteral(" logo.bmp ");
    g.TokenNFCe = Csc;
    g.CertificadoPinCode = Pin;
    g.CaminhoNfceConfig = t.ini();
    // Written beforehand, Ambiente comes first in its section, and the call under test must add
    // its keys after it without changing it.
    Funcoes_Genericas::GravaNfceConfigIni(t.ctx(), QStringLiteral("NFCE"), QStringLiteral("Ambiente"),
                                          QStringLiteral("2"));

    Funcoes_NFCe::Grava_Config_NFCe(t.ctx());

    const QString p = t.a.pasta.caminho();
    // The whole file is compared, so section order, key order, CRLF endings and the odd capital in
    // ActiveDiRectory are all part of the expected result. One arg call fills every %1 with the
    // folder.
    const QString esperado = QStringLiteral(
        "[NFCE]\r\nAmbiente=2\r\nUF=PR\r\nCNPJ=12345678000195\r\nDiretorioEsquemas=%1/Esquemas/\r\n"
        "DiretorioTemplates=%1/Templates/\r\nArquivoServidoresHom=%1/nfceServidoresHom.ini\r\n"
        "ArquivoServidoresProd=%1/nfceServidoresProd.ini\r\nDiretorioXmlDestinatario=%1/xmlDestinatario\r\n"
        "TipoCertificado=ActiveDiRectory\r\nNomeCertificado=certificado.pfx\r\n"
        "[MAIL]\r\nServidor=smtp.boavista.com.br\r\nEmailRemetente=nfce@boavista.com.br\r\nUsuario=nfce\r\n"
        "Porta=587\r\nSenha=\r\n"
        "[DANFCE]\r\nLogotipoEmitente=logo.bmp\r\nModeloRetrato=%1/Templates/vm60/Danfce/retrato.rtm\r\n"
        "ModeloDanfce=%1/Templates/vm60/Danfce/retrato.rtm\r\n").arg(p);
    EXPECT_EQ(QString::fromLatin1(conteudo(t.ini())), esperado);
    EXPECT_EQ(g.CaminhoNfceConfig, t.ini());
    EXPECT_EQ(g.ResultadoGravaIni, 1);

    // Blank or unknown values write nothing: the older keys stay.
    g.CertificadoTipo = QStringLiteral("7");
    g.SMTPServidor = QStringLiteral("  ");
    Funcoes_NFCe::Grava_Config_NFCe(t.ctx());
    EXPECT_EQ(Arq_INI::ler(t.ini(), QStringLiteral("NFCE"), QStringLiteral("TipoCertificado")),
              QStringLiteral("ActiveDiRectory"));
    EXPECT_EQ(Arq_INI::ler(t.ini(), QStringLiteral("MAIL"), QStringLiteral("Servidor")),
              QStringLiteral("smtp.boavista.com.br"));
    EXPECT_EQ(Funcoes_NFCe::TipoCertificado(QStringLiteral("4")), QStringLiteral("CurrentUser"));
    // An empty code gives an empty text, the kind of value that is not written to the file.
    EXPECT_EQ(Funcoes_NFCe::TipoCertificado(QString()), QString());

    semSegredoEmClaro(t, {SenhaEmail, Csc, Pin});
}
