// The component's calls to the tax authority and the status, consultation and voiding services,
// against the authority simulator over HTTPS on loopback.

#include "base/Arq_INI.h"
#include "support/Caminhos.h"
#include "nfce/ComponenteNFCe.h"
#include "base/Grava_Config_NFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/NotaTeste.h"
#include "nfce/ServicosSefaz.h"
#include "nfce/ServidoresNFCe.h"
#include "nfce/ServicosSefazFixture.h"
#include "support/SimuladorSefaz.h"
#include "nfce/TransporteSoap.h"
#include "support/Fixtures.h"

#include <QProcess>

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::Funcoes_NFCe;

namespace {

// xsd is a file name inside the test schema folder. saida receives what xmllint wrote to its error
// stream, so that a failing test can print the reason along with the result.
bool validaEsquema(const QString& arquivo, const char* xsd, QString* saida) {
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        ::lumivo::teste::pastaEsquemas() + QStringLiteral("/") + QLatin1String(xsd), arquivo});
    p.waitForFinished(30000);
    *saida = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The day the authority received the note, in its own time zone, as dd/mm/yyyy: near midnight
// it is not the test machine's day.
QString dataRecebimento(const QString& resposta) {
    // Parsing with Qt::ISODate keeps the offset written in the text, and toString formats in that
    // same offset: 2024-03-05T23:50:00-03:00 gives 05/03/2024 even on a machine running in UTC,
    // where it is already the 6th.
    const QDateTime dh = QDateTime::fromString(Le_Tag_Xml("dhRecbto", resposta).trimmed(), Qt::ISODate);
    // EXPECT rather than ASSERT, because a fatal assertion needs a void function. After a failure
    // the function still returns, with the empty text of an invalid date.
    EXPECT_TRUE(dh.isValid()) << resposta.toStdString();
    return dh.toString("dd/MM/yyyy");
}


// The last bare tag of the name; a start tag with attributes (infProt Id="x") is not it.
TEST(LeTagXml, UltimaOcorrenciaDaTagSemAtributos) {
    // The shape of a real answer: the lot's cStat and xMotivo come first, the note's own come
    // later inside the protocol, and the two wrapping elements carry attributes.
    const QString xml = QStringLiteral("<r><cStat>104</cStat><xMotivo>Lote processado</xMotivo><protNFe versao=\"4.00\">"
                                       "<infProt Id=\"x\"><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                                       "</infProt></protNFe><vazio/></r>");
    // 104 is the lot's status and 100 the note's. Taking the later one is what lets the tests
    // below read a note's outcome straight from a whole answer.
    EXPECT_EQ(Le_Tag_Xml("cStat", xml), "100");
    EXPECT_EQ(Le_Tag_Xml("xMotivo", xml), "Autorizado o uso da NF-e");
    EXPECT_EQ(Le_Tag_Xml("infProt", xml), "");
    EXPECT_EQ(Le_Tag_Xml("protNFe", xml), "");
    // A missing tag, a self-closing one and an empty document all give the empty string, so a
    // caller cannot tell absent from empty by this result.
    EXPECT_EQ(Le_Tag_Xml("nProt", xml), "");
    EXPECT_EQ(Le_Tag_Xml("vazio", xml), "");
    EXPECT_EQ(Le_Tag_Xml("cStat", ""), "");
}

TEST(ServidoresNFCe, ArquivoDaUFComCaminhoDaACRelativoAoArquivo) {
    QTemporaryDir d;
    const QString ini = d.filePath("nfceServidoresHom.ini");
    Arq_INI::gravar(ini, "Geral", "CertificadosAC", "ac/sefaz.pem");
    Arq_INI::gravar(ini, "SP", "NFeStatusServico4", "https://sefaz.exemplo/ws/NFeStatusServico4.asmx");
    // Written under "sp" while the line before used "SP". The single read below finds both values,
    // so the state's section must be matched without regard to case.
    Arq_INI::gravar(ini, "sp", "urlChave", "https://sefaz.exemplo/consulta");
    const LeituraServidores l = LeServidores(ini, "sp");
    ASSERT_TRUE(l.servidores) << l.erro.toStdString();
    EXPECT_EQ(l.servidores->url(ServicoSefaz::StatusServico), "https://sefaz.exemplo/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(l.servidores->urlChave, "https://sefaz.exemplo/consulta");
    // An address missing from the file is an empty url, not a failed read: the state was found
    // because its other entries exist.
    EXPECT_EQ(l.servidores->url(ServicoSefaz::Autorizacao), "");
    // The relative CA path is resolved against the folder of the ini file, not against the
    // directory the program was started in.
    EXPECT_EQ(l.servidores->certificadosAC, QDir(d.path()).absoluteFilePath("ac/sefaz.pem"));

    // A state with no entries yields no servidores, and the error names the state so that the user
    // knows which section to fill in.
    EXPECT_FALSE(LeServidores(ini, "RJ").servidores);
    EXPECT_TRUE(LeServidores(ini, "RJ").erro.contains("RJ"));
    EXPECT_FALSE(LeServidores(d.filePath("falta.ini"), "SP").servidores);
    // The templates shipped with the program hold every state, empty for the installer.
    for (const char* modelo : {"nfceServidoresHom.ini", "nfceServidoresProd.ini"}) {
        const QString m = ::lumivo::teste::pastaFontes() + QStringLiteral("/data/") + QLatin1String(modelo);
        // Checked before the read, because a missing file also yields no servidores and the next
        // expectation would then pass without having looked at the template.
        EXPECT_TRUE(QFileInfo::exists(m)) << modelo;
        EXPECT_FALSE(LeServidores(m, "SP").servidores) << modelo;
    }
}

TEST(LoadConfig, OutroTipoDeCertificadoRecusado) {
    AmbienteTeste t;
    t.g.EmitenteUF = "SP";
    t.g.CertificadoNome = "loja.pfx";
    spdNFe c;
    for (const char* tipo : {"2", "4"}) {
        t.g.CertificadoTipo = tipo;
        // Writes the settings held in t.g to the configuration file that LoadConfig reads next, so
        // each turn of the loop tests the type just assigned.
        Grava_Config_NFCe(t.ctx);
        try {
            c.LoadConfig(t.g.CaminhoNfceConfig);
            // Reached only when LoadConfig accepts the type; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << tipo << ": aceito";
        } catch (const ErroComponenteNFCe& e) {
            // The message has to name the refused type and also the accepted format, PKCS#12.
            EXPECT_TRUE(e.descricao().contains(TipoCertificado(tipo))) << e.descricao().toStdString();
            EXPECT_TRUE(e.descricao().contains("PKCS#12")) << e.descricao().toStdString();
        }
    }
    EXPECT_THROW(c.LoadConfig(t.pasta.arquivo("falta.ini")), ErroComponenteNFCe);
}

TEST_F(ServicosSefazTeste, LoadConfigLeOArquivoGravadoPelasConfiguracoes) {
    Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "Ambiente", "1");
    spdNFe c;
    c.LoadConfig(t.g.CaminhoNfceConfig);
    EXPECT_EQ(c.Servicos.uf, "SP");
    EXPECT_EQ(c.Servicos.cnpj, "00000000000191");
    EXPECT_EQ(c.Servicos.arquivoServidoresHom, t.pasta.arquivo("nfceServidoresHom.ini"));
    EXPECT_EQ(c.Servicos.arquivoServidoresProd, t.pasta.arquivo("nfceServidoresProd.ini"));
    EXPECT_EQ(c.Ambiente(), 1);
    EXPECT_EQ(c.NomeCertificado, sim.certificadoCliente());
    // The tests below build file names as DiretorioXml() + key + "-nfce.xml" with no separator of
    // their own, so the closing slash is part of the contract.
    EXPECT_TRUE(c.DiretorioXml().endsWith('/'));
    // Not the default, which shows further down as 30000, so this number really came from the
    // file.
    EXPECT_EQ(c.Servicos.tempoLimiteMs, 4000);
    EXPECT_EQ(c.Servicos.intervaloReciboMs, 10);
    EXPECT_EQ(c.Servicos.tempoConexaoMs, 10000);
    EXPECT_EQ(c.Servicos.consultasRecibo, 5);

    // An unusable value keeps the default; the program's own writing leaves the terminal's values.
    Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "trinta");
    Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "ConsultasRecibo", "0");
    Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "TempoConexaoMs", "2500");
    // Runs between the edits and the load on purpose: if this writer rebuilt the file from
    // nothing, the 2500 set just above would be lost and the connection limit below would not
    // match.
    Grava_Config_NFCe(t.ctx);
    c.LoadConfig(t.g.CaminhoNfceConfig);
    // "trinta" is not a number, so the limit falls back to 30000 and not to the 4000 loaded
    // earlier into the same object.
    EXPECT_EQ(c.Servicos.tempoLimiteMs, 30000);
    // Zero is a valid number but not a usable count of receipt queries, so it is treated like
    // unreadable text and the count stays at 5.
    EXPECT_EQ(c.Servicos.consultasRecibo, 5);
    EXPECT_EQ(c.Servicos.tempoConexaoMs, 2500);
    EXPECT_EQ(c.Servicos.intervaloReciboMs, 10);
}

TEST_F(ServicosSefazTeste, StatusPeloCodigoEAmbienteUnico) {
    // One row per call: regra is the simulator's forced behaviour (empty for a normal answer),
    // caminho the environment part expected in the recorded request's name, and caixas the message
    // texts in the order shown.
    struct Caso {
        qint16 ambiente;
        const char* regra;
        bool resultado;
        const char* caminho;
        QStringList caixas;
    };
    // A paralysed service (108, 109) shows two boxes, the authority's reason and then the
    // program's own notice. A failed call has no reason to show, so it gives a single box.
    const Caso casos[] = {
        {2, "", true, "hom", {"Serviço em Operação"}},
        {3, "", true, "hom", {"Serviço em Operação"}},
        {1, "", true, "prod", {"Serviço em Operação"}},
        {2, "NFeStatusServico4 * 108", false, "hom",
         {"Serviço Paralisado Momentaneamente (curto prazo)", "Serviço não disponivel!"}},
        {2, "NFeStatusServico4 * 109", false, "hom", {"Serviço Paralisado sem Previsão", "Serviço não disponivel!"}},
        {2, "NFeStatusServico4 * atraso", false, "hom", {"Erro de comunicação com o servidor da Sefaz"}},
        {2, "NFeStatusServico4 * queda", false, "hom", {"Erro de comunicação com o servidor da Sefaz"}},
    };
    // Shortens the call limit so that the "atraso" row ends in a timeout instead of waiting out
    // the longer configured limit.
    limiteDaChamada(1500);
    for (const Caso& c : casos) {
        // Boxes accumulate in t.msg, so each row starts from an empty list; otherwise the exact
        // comparison below would include earlier rows.
        t.msg.caixas.clear();
        sim.forcar(QString::fromLatin1(c.regra));
        t.g.AmbienteNFCe = c.ambiente;
        EXPECT_EQ(Status_Servico(t.ctx), c.resultado) << c.regra;
        EXPECT_EQ(t.msg.textos(), c.caixas) << c.ambiente << " " << c.regra;
        EXPECT_TRUE(ultimoPedido().contains(QStringLiteral("-%1-NFeStatusServico4").arg(QLatin1String(c.caminho))))
            << ultimoPedido().toStdString();
        const QByteArray dados = SimuladorSefaz::dados(sim.pedidos().last());
        // Address and message must agree on the environment. Only 1 means production: the row with
        // 3 goes to the hom address and carries tpAmb 2.
        EXPECT_TRUE(dados.contains(c.ambiente == 1 ? "<tpAmb>1</tpAmb>" : "<tpAmb>2</tpAmb>")) << dados.constData();
    }
    // The list was cleared at the start of the last row, so what is left belongs to the dropped
    // connection, whose box must carry the critical icon.
    ASSERT_FALSE(t.msg.caixas.isEmpty());
    EXPECT_EQ(t.msg.caixas.last().icone, Icone::Critico);
}

TEST_F(ServicosSefazTeste, StatusSemServidorNaoEnviaNada) {
    sim.parar();
    EXPECT_FALSE(Status_Servico(t.ctx));
    // Exactly one box: with no answer to interpret, the second notice shown for 108 and 109 does
    // not follow.
    EXPECT_EQ(t.msg.textos(), QStringList{"Erro de comunicação com o servidor da Sefaz"});
    EXPECT_TRUE(sim.pedidos().isEmpty());
}

TEST_F(ServicosSefazTeste, TransporteExigeCertificadosDosDoisLados) {
    // The addresses are read from the file directly and EnviaSoap is called without the component,
    // so the results below depend on the transport settings alone.
    const LeituraServidores l = LeServidores(t.pasta.arquivo("nfceServidoresHom.ini"), "SP");
    ASSERT_TRUE(l.servidores);
    const QByteArray pedido = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                              "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    ConfigTransporte cfg;
    cfg.certificado = sim.certificadoCliente();
    cfg.senha = SimuladorSefaz::pinCliente();
    cfg.certificadosAC = sim.ca();
    cfg.tempoLimiteMs = 4000;
    const RespostaSoap ok = EnviaSoap(cfg, l.servidores->statusServico, ServicoSefaz::StatusServico, pedido);
    ASSERT_EQ(ok.resultado, ResultadoEnvio::Respondido) << ok.erro.toStdString();
    EXPECT_EQ(Le_Tag_Xml("cStat", QString::fromUtf8(ok.mensagem)), "107");
    // Byte for byte inside the SOAP 1.2 body.
    EXPECT_EQ(sim.pedidos().last(), EnvelopeSoap(ServicoSefaz::StatusServico, pedido));
    // Counted after the successful call. The three attempts that follow must leave this number
    // unchanged.
    const qsizetype recebidos = sim.pedidos().size();

    // Each variant copies the working configuration and alters one thing, so a failure has a
    // single cause.
    ConfigTransporte semAC = cfg;
    semAC.certificadosAC.clear(); // the system's CAs do not know the test server
    const RespostaSoap r1 = EnviaSoap(semAC, l.servidores->statusServico, ServicoSefaz::StatusServico, pedido);
    // The server's certificate is rejected while the connection is being set up, before any
    // request is written, so the result can state for certain that nothing was sent.
    EXPECT_EQ(r1.resultado, ResultadoEnvio::NaoEnviado) << r1.erro.toStdString();

    ConfigTransporte semCliente = cfg;
    semCliente.certificado.clear();
    const RespostaSoap r2 = EnviaSoap(semCliente, l.servidores->statusServico, ServicoSefaz::StatusServico, pedido);
    // Looser than the check above: under TLS 1.3 a client can finish its side of the handshake and
    // start sending before the server's refusal arrives, so either kind of failure is acceptable
    // here.
    EXPECT_NE(r2.resultado, ResultadoEnvio::Respondido);

    ConfigTransporte fechado = cfg;
    const RespostaSoap r3 = EnviaSoap(fechado, QStringLiteral("https://127.0.0.1:%1/hom/NFeStatusServico4").arg(portaFechada()),
                                      ServicoSefaz::StatusServico, pedido);
    EXPECT_EQ(r3.resultado, ResultadoEnvio::NaoEnviado);
    EXPECT_EQ(sim.pedidos().size(), recebidos) << "nada passou sem os dois certificados";
}

// One row of the table below. regras holds the forced rules, one per line, and an empty text
// leaves the simulator to answer normally.
struct CasoTransmissao {
    const char* regras;
    const char* cStat;    // of the note's protocol, empty when the call fails
    bool arquivo;         // <key>-nfce.xml written
    int falha;            // 0 none, 1 surely not sent, 2 may have reached, 3 other error
};

TEST_F(ServicosSefazTeste, TransmissaoPelaTabelaDeRespostasForcadas) {
    // A denial (110, 301, 302) is a proper answer, so falha is 0, yet no file is kept. 103 alone
    // is settled by the receipt query and ends in 100; with 105 as the receipt answer the outcome
    // stays unknown. An answer for another key also counts as 2, since the request did arrive.
    const CasoTransmissao casos[] = {
        {"", "100", true, 0},
        {"NFeAutorizacao4 * 150", "150", true, 0},
        {"NFeAutorizacao4 * 110", "110", false, 0},
        {"NFeAutorizacao4 * 301", "301", false, 0},
        {"NFeAutorizacao4 * 302", "302", false, 0},
        {"NFeAutorizacao4 * 103", "100", true, 0},
        {"NFeAutorizacao4 * 103\nNFeRetAutorizacao4 * 105", "", false, 2},
        {"NFeAutorizacao4 * atraso", "", false, 2},
        {"NFeAutorizacao4 * queda", "", false, 2},
        {"NFeAutorizacao4 * outrachave", "", false, 2},
    };
    limiteDaChamada(1500);
    int numero = 200;
    for (const CasoTransmissao& c : casos) {
        SCOPED_TRACE(c.regras);
        sim.forcar(QString::fromLatin1(c.regras));
        // The number is raised before use, so the rows sign notes 201, 202 and so on. The
        // simulator remembers authorised notes, and reusing a number would bring 204 or 539
        // instead of the row's answer.
        const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), ++numero);
        ASSERT_TRUE(nota.erro.isEmpty()) << nota.erro.toStdString();
        const QString arquivo = comp().DiretorioXml() + nota.chave + "-nfce.xml";
        int falha = 0;
        QString resposta;
        try {
            comp().DefineAmbiente(2);
            resposta = comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
        } catch (const ErroComunicacaoNFCe& e) {
            // talvezRecebido() separates a note that may already be authorised from one that
            // surely never left. Mixing them up could lead to the same sale being issued twice.
            falha = e.talvezRecebido() ? 2 : 1;
            // The error text takes the place of the answer. It holds no cStat tag, so the
            // comparison below reads an empty string, as the failing rows expect.
            resposta = e.descricao();
        } catch (const ErroComponenteNFCe& e) {
            falha = 3;
            resposta = e.descricao();
        }
        EXPECT_EQ(falha, c.falha) << resposta.toStdString();
        EXPECT_EQ(Le_Tag_Xml("cStat", resposta), QLatin1String(c.cStat));
        EXPECT_EQ(QFileInfo::exists(arquivo), c.arquivo);
        // The note reached the authority as signed, byte for byte.
        QByteArray assinada = nota.xml;
        // Drops whatever precedes the NFe element, such as an XML declaration, because the note
        // travels inside another element where a declaration is not allowed.
        assinada.remove(0, assinada.indexOf("<NFe"));
        const QList<QByteArray> pedidos = sim.pedidos();
        bool achou = false;
        // Every recorded request is searched, not just the last: after a 103 the last one is the
        // receipt query, which does not contain the note.
        for (const QByteArray& p : pedidos)
            achou = achou || SimuladorSefaz::dados(p).contains(assinada);
        // Holds for the failing rows too. In them the simulator did get the note, which is why the
        // caller is told that it may have been received.
        EXPECT_TRUE(achou);
        if (c.arquivo) {
            QString saida;
            // The kept file is checked against the schema of the processed note, so it must hold
            // the protocol as well as the signed note.
            EXPECT_TRUE(validaEsquema(arquivo, "procNFe_v4.00.xsd", &saida)) << saida.toStdString();
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Reformatting the note while wrapping it would break its signature, so the signed
            // bytes must appear in the file unchanged.
            EXPECT_TRUE(f.readAll().contains(assinada));
        }
    }
}

TEST_F(ServicosSefazTeste, TransmissaoGuardaEstadoDaSefaz) {
    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 77);
    ASSERT_TRUE(nota.erro.isEmpty()) << nota.erro.toStdString();
    EXPECT_EQ(Le_Tag_Xml("cStat", comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0)), "100");
    const QString arquivo = comp().DiretorioXml() + nota.chave + "-nfce.xml";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray autorizado = f.readAll();
    f.close();

    // The same note again: 204, and the kept file stays as it was.
    EXPECT_EQ(Le_Tag_Xml("cStat", comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0)), "204");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A 204 answer carries no new authorisation; overwriting the file with it would lose the
    // protocol saved the first time.
    EXPECT_EQ(f.readAll(), autorizado);
    f.close();

    // Another key for that number: 539.
    const NotaTeste outra = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 77, "87654321");
    ASSERT_TRUE(outra.erro.isEmpty());
    EXPECT_EQ(Le_Tag_Xml("cStat", comp().TransmiteNota("1", QString::fromUtf8(outra.xml), 0)), "539");
    EXPECT_FALSE(QFileInfo::exists(comp().DiretorioXml() + outra.chave + "-nfce.xml"));
}

TEST_F(ServicosSefazTeste, TransmissaoRecusaOutroAmbienteEPortaFechada) {
    // The last argument signs this note for environment 1, while the component is set to 2 just
    // below.
    const NotaTeste producao = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 5, "12345670", 1);
    ASSERT_TRUE(producao.erro.isEmpty());
    comp().DefineAmbiente(2);
    try {
        (void)comp().TransmiteNota("1", QString::fromUtf8(producao.xml), 0);
        ADD_FAILURE() << "nota de produção enviada à homologação";
    } catch (const ErroComunicacaoNFCe& e) {
        EXPECT_FALSE(e.talvezRecebido());
    }
    // No request was recorded, so the mismatch is caught locally, before anything goes out.
    EXPECT_TRUE(sim.pedidos().isEmpty());

    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 6);
    sim.parar();
    try {
        (void)comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
        ADD_FAILURE() << "sem erro com a porta fechada";
    } catch (const ErroComunicacaoNFCe& e) {
        // A refused connection is certain proof that the note did not arrive, unlike a timeout or
        // a connection dropped after sending.
        EXPECT_FALSE(e.talvezRecebido()) << e.descricao().toStdString();
        EXPECT_TRUE(e.descricao().contains("não foi enviada")) << e.descricao().toStdString();
    }
}

TEST_F(ServicosSefazTeste, ConsultaDeChaveDesconhecidaEOutraChave) {
    // A key for note 900, which was never transmitted to the simulator, so the authority has no
    // record of it.
    t.g.ChaveNFCe = ChaveTeste(900, "12345670");
    t.g.AmbienteNFCe = 3; // neither value: homologation, as for every call
    Consulta_NFCe(t.ctx);
    // The global keeps the authority's reason as received; the "Erro: " prefix is added only for
    // the box.
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "Rejeição: NF-e não consta na base de dados da SEFAZ");
    EXPECT_EQ(t.msg.textos(), QStringList{"Erro: Rejeição: NF-e não consta na base de dados da SEFAZ"});
    EXPECT_TRUE(ultimoPedido().contains("-hom-NFeConsultaProtocolo4"));

    t.msg.caixas.clear();
    // MotivoRetornoNFCe is deliberately left holding the previous rejection, so that the check at
    // the end of this step can show it being cleared.
    sim.forcar("NFeConsultaProtocolo4 * outrachave");
    Consulta_NFCe(t.ctx);
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_TRUE(t.msg.caixas[0].texto.startsWith("Erro: Resposta da SEFAZ para outra chave"))
        << t.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(t.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "") << "an earlier reason does not pass for this answer";

    t.msg.caixas.clear();
    sim.parar();
    // Plants an approval from an earlier query. If it survived the failed call, the note on screen
    // would look authorised.
    t.g.MotivoRetornoNFCe = "Autorizado o uso da NF-e";
    Consulta_NFCe(t.ctx);
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_TRUE(t.msg.caixas[0].texto.startsWith("Erro: Falha de comunicação")) << t.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "");
}

TEST_F(ServicosSefazTeste, ConsultaDeNotaAutorizadaLeProtocolo) {
    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 31);
    ASSERT_TRUE(nota.erro.isEmpty());
    const QString resposta = comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
    t.g.ChaveNFCe = nota.chave;
    Consulta_NFCe(t.ctx);
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "Autorizado o uso da NF-e");
    // The protocol obtained by the query must be the one given at transmission: both describe the
    // same authorisation.
    EXPECT_EQ(t.g.ProtocoloNFCe, Le_Tag_Xml("nProt", resposta));
    // The digest is compared with the one inside the note's own signature, which ties the
    // authority's record to exactly this signed content.
    EXPECT_EQ(t.g.DigValNFCe, Le_Tag_Xml("DigestValue", QString::fromUtf8(nota.xml)));
    EXPECT_EQ(t.g.DataEntregaNFCe, dataRecebimento(resposta));
    ASSERT_FALSE(t.msg.caixas.isEmpty());
    EXPECT_EQ(t.msg.caixas[0], (Caixa{"Lumivo", "Autorizado o uso da NF-e", Icone::Nenhum, Botoes::Ok, 1}));
}

} // namespace

namespace {

// The independent check of a signed request: xmlsec1 against the test CA.
bool assinaturaConfere(const SimuladorSefaz& sim, const QByteArray& dados, const char* grupo, QString* saida) {
    QTemporaryDir d;
    QFile f(d.filePath("pedido.xml"));
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size())
        return false;
    // Closing flushes the buffered bytes to disk; xmlsec1 is a separate process and would
    // otherwise read an incomplete file.
    f.close();
    QProcess p;
    // The signature refers to its target by Id, but without a DTD xmlsec1 does not know which
    // attribute is an identifier. The option names it for the signed element grupo, for example
    // infInut, given as namespace:name.
    p.start("xmlsec1", {"--verify", "--trusted-pem", sim.ca(), "--id-attr:Id",
                        QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QLatin1String(grupo), f.fileName()});
    p.waitForFinished(30000);
    *saida = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(ServicosSefazTeste, InutilizacaoPelaTabela) {
    // enviada tells whether the voiding request itself should go out; it is false when the status
    // check that comes first already stops the operation.
    struct Caso {
        const char* regras;
        qint16 ambiente;
        bool resultado;
        const char* caixaFinal; // after the status box; empty: none
        bool enviada;
    };
    const Caso casos[] = {
        {"", 2, true, "", true},
        {"", 3, true, "", true},
        {"NFeInutilizacao4 * 241", 2, false, "Erro: Rejeição: Um número da faixa já foi utilizado", true},
        {"NFeInutilizacao4 * outrafaixa", 2, false, "Erro: Resposta da SEFAZ para outra faixa", true},
        {"NFeInutilizacao4 * queda", 2, false, "Erro: Falha de comunicação com a SEFAZ (NFeInutilizacao4): a requisição pode", true},
        {"NFeStatusServico4 * 108", 2, false, "Serviço não disponivel!", false},
    };
    // The year of the voiding comes from the program's clock, so it is fixed in 2024 to make the
    // <ano>24</ano> checked below predictable.
    t.relogio.definir(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    int numero = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regras);
        sim.forcar(QString::fromLatin1(c.regras));
        t.g.AmbienteNFCe = c.ambiente;
        // Each row takes two fresh numbers: 41 to 42, then 43 to 44, and so on. No range overlaps
        // one voided by an earlier row.
        t.g.NumeroInicialInutilizar = QString::number(++numero);
        t.g.NumeroFinalInutilizar = QString::number(++numero);
        // A leftover protocol from an earlier voiding. The failing rows require it to be gone
        // afterwards, so it cannot be taken for the protocol of the failed request.
        t.g.ProtocoloInutilizacao = "velho";
        t.msg.caixas.clear();
        const qsizetype antes = sim.pedidos().size();
        EXPECT_EQ(Inutiliza_Numeracao(t.ctx), c.resultado);
        const QStringList caixas = t.msg.textos();
        if (QString::fromUtf8(c.caixaFinal).isEmpty()) {
            EXPECT_EQ(caixas, QStringList{"Serviço em Operação"});
            EXPECT_FALSE(t.g.ProtocoloInutilizacao.isEmpty());
            EXPECT_EQ(t.g.CStatInutilizacao, "102");
        } else {
            ASSERT_FALSE(caixas.isEmpty());
            EXPECT_TRUE(caixas.last().startsWith(QString::fromUtf8(c.caixaFinal))) << caixas.last().toStdString();
            EXPECT_EQ(t.msg.caixas.last().icone, Icone::Critico);
            EXPECT_EQ(t.g.ProtocoloInutilizacao, "");
        }
        const QList<QByteArray> pedidos = sim.pedidos();
        const QStringList nomes = sim.arquivosPedidos();
        if (!c.enviada) {
            // With the service paralysed, the last request recorded is the status query. The
            // checks after this read the voiding message, so the row ends here.
            EXPECT_FALSE(nomes.last().contains("NFeInutilizacao4"));
            continue;
        }
        ASSERT_TRUE(nomes.last().contains(c.ambiente == 1 ? "-prod-NFeInutilizacao4" : "-hom-NFeInutilizacao4"));
        // The exact count also covers the dropped connection: a silent second attempt at the
        // voiding would make three.
        ASSERT_EQ(pedidos.size(), antes + 2); // status, then the voiding
        const QByteArray dados = SimuladorSefaz::dados(pedidos.last());
        EXPECT_TRUE(dados.contains("<ano>24</ano>")) << dados.constData();
        EXPECT_TRUE(dados.contains("<xJust>Numero nao sera utilizado</xJust>"));
        // numero was raised twice above, so it now holds the end of the range and numero - 1 the
        // start; the first row expects 41 and 42.
        EXPECT_TRUE(dados.contains(QStringLiteral("<nNFIni>%1</nNFIni><nNFFin>%2</nNFFin>")
                                       .arg(numero - 1)
                                       .arg(numero)
                                       .toLatin1()));
        QString saida;
        EXPECT_TRUE(assinaturaConfere(sim, dados, "infInut", &saida)) << saida.toStdString();
        // The counter-check: one signed field is altered and verification must now fail, which
        // shows that the tool really compares the content and does not accept every document.
        QByteArray adulterado = dados;
        adulterado.replace("<ano>24</ano>", "<ano>23</ano>");
        EXPECT_FALSE(assinaturaConfere(sim, adulterado, "infInut", &saida));
    }
}

TEST_F(ServicosSefazTeste, CancelamentoPorEvento) {
    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 55);
    ASSERT_TRUE(nota.erro.isEmpty());
    // The cancellation has to quote the protocol of the authorisation, so the note is first
    // transmitted for real and its number taken from the answer.
    const QString protocolo = Le_Tag_Xml("nProt", comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0));
    ASSERT_FALSE(protocolo.isEmpty());

    // Sends the same event each time it is called, with the same key, protocol, time and sequence
    // number 1; the later steps rely on that repetition.
    auto cancela = [&](QString* resposta) {
        QString fuso = "-03:00";
        comp().CancelarNFeEvento(nota.chave, protocolo, "Cancelamento a pedido do cliente", "2024-03-05T14:10:00", 1,
                                 fuso, "1", *resposta);
    };
    QString resposta;
    cancela(&resposta);
    EXPECT_EQ(Le_Tag_Xml("cStat", resposta), "135");
    // The event gets a protocol of its own in the answer, apart from the note's.
    EXPECT_FALSE(Le_Tag_Xml("nProt", resposta).isEmpty());
    const QByteArray dados = SimuladorSefaz::dados(sim.pedidos().last());
    EXPECT_TRUE(dados.contains(("<chNFe>" + nota.chave + "</chNFe>").toLatin1()));
    // The moment and the offset are passed separately and must be joined into one timestamp.
    EXPECT_TRUE(dados.contains("<dhEvento>2024-03-05T14:10:00-03:00</dhEvento>"));
    QString saida;
    EXPECT_TRUE(assinaturaConfere(sim, dados, "infEvento", &saida)) << saida.toStdString();

    cancela(&resposta);
    // 573 is the authority's code for a repeated event. It comes back as an answer to be read, not
    // as an exception.
    EXPECT_EQ(Le_Tag_Xml("cStat", resposta), "573");

    sim.forcar("NFeRecepcaoEvento4 * outroevento");
    // An answer about a different event must not be handed back as this one's result, since the
    // caller would take the note as cancelled.
    EXPECT_THROW(cancela(&resposta), ErroComponenteNFCe);
}

} // namespace

namespace {

// The authorisation recorded on the shop server's receipt row (a real PostgreSQL database).
struct CupomServidor {
    BancoServidor servidor;

    bool insere(const QString& serie, qlonglong ccf, const QString& coo, const QString& ocorrencia = {}) const {
        QSqlQuery q(servidor.banco());
        q.prepare("INSERT INTO Tb_Cupom (S_Fiscal, CCF, COO, Ocorrencia) VALUES (:s, :c, :coo, :o)");
        q.bindValue(":s", serie);
        q.bindValue(":c", ccf);
        q.bindValue(":coo", coo);
        // An empty ocorrencia is stored as NULL, so that the tests can tell a row never written to
        // from one holding text.
        q.bindValue(":o", ocorrencia.isEmpty() ? QVariant() : QVariant(ocorrencia));
        return q.exec();
    }
    // Ocorrencia|Recibo|Protocolo|Data_Entrega_NFCe|Mod_Emissao of each row of that series and number.
    QStringList linhas(const QString& serie, qlonglong ccf) const {
        QSqlQuery q(servidor.banco());
        // Sorting by COO gives rows that share series and number a fixed order, which the
        // comparison of whole lists needs.
        q.prepare("SELECT Ocorrencia, Recibo, Protocolo, Data_Entrega_NFCe, Mod_Emissao FROM Tb_Cupom "
                  "WHERE S_Fiscal = :s AND CCF = :c ORDER BY COO");
        q.bindValue(":s", serie);
        q.bindValue(":c", ccf);
        QStringList r;
        if (!q.exec())
            return {q.lastError().text()};
        // A failed query returns its error text as the only line instead, so the comparison in the
        // test fails and shows the cause.
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < 5; ++i)
                l << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            r << l.join('|');
        }
        return r;
    }
};

TEST(AtualizaCupomAutorizado, SoUmaLinhaDoNumeroESerieRecebeAAutorizacao) {
    LUMIVO_EXIGE_SERVIDOR();
    CupomServidor s;
    ASSERT_TRUE(s.servidor.ok()) << s.servidor.erro().toStdString();
    AmbienteTeste t;
    // The update goes through this connection, so it must point at the test database before the
    // function is called.
    t.form2.Ado_Atualiza.apontar(s.servidor.fonte());
    ASSERT_TRUE(s.insere("NFCE-001", 123, "123", "PENDENTE"));
    ASSERT_TRUE(s.insere("NFCE-002", 123, "123"));  // another terminal's note with the same number
    ASSERT_TRUE(s.insere("NFCE-001", 124, "124"));
    ASSERT_TRUE(s.insere("NFCE-001", 125, "125"));  // the same number twice: not unique, not touched
    ASSERT_TRUE(s.insere("NFCE-001", 125, "126"));

    t.g.NumeroSerieECF = "NFCE-001";
    t.g.NumeroNFCe = 123;
    // The spaces at both ends are there to be trimmed: the row below must hold the reason without
    // them.
    t.g.MotivoRetornoNFCe = " Autorizado o uso da NF-e ";
    t.g.DigValNFCe = "aBcD+/=";
    t.g.ProtocoloNFCe = "135240000000123";
    t.g.DataEntregaNFCe = "05/03/2024";
    QString erro;
    // The reason goes to Ocorrencia, the digest to Recibo, then protocol and delivery date to
    // their own columns, and Mod_Emissao becomes 1.
    EXPECT_TRUE(Atualiza_Cupom_Autorizado(t.ctx, &erro)) << erro.toStdString();
    EXPECT_EQ(s.linhas("NFCE-001", 123),
              QStringList{"Autorizado o uso da NF-e|aBcD+/=|135240000000123|05/03/2024|1"});
    EXPECT_EQ(s.linhas("NFCE-002", 123), QStringList{"<null>|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(s.linhas("NFCE-001", 124), QStringList{"<null>|<null>|<null>|<null>|<null>"});

    // Blank answer fields leave what the row holds; the mode is still the on-line one.
    ASSERT_TRUE(s.insere("NFCE-003", 7, "7", "PENDENTE"));
    t.g.NumeroSerieECF = "NFCE-003";
    t.g.NumeroNFCe = 7;
    t.g.MotivoRetornoNFCe = " ";
    t.g.DigValNFCe.clear();
    EXPECT_TRUE(Atualiza_Cupom_Autorizado(t.ctx, &erro));
    // The reason was a single space and the digest empty, so PENDENTE and NULL stay. Protocol and
    // date still hold the values set for note 123, and they are written.
    EXPECT_EQ(s.linhas("NFCE-003", 7), QStringList{"PENDENTE|<null>|135240000000123|05/03/2024|1"});

    // No row, or two: nothing written, and no database error to report.
    t.g.NumeroSerieECF = "NFCE-001";
    // 999 matches no row and 125 matches two; the update demands exactly one.
    for (const qlonglong n : {999LL, 125LL}) {
        t.g.NumeroNFCe = static_cast<double>(n);
        EXPECT_FALSE(Atualiza_Cupom_Autorizado(t.ctx, &erro)) << n;
        // False with an empty erro means that no single row was found. A caller has to look at
        // both to tell this from a database failure.
        EXPECT_EQ(erro, "") << n;
    }
    EXPECT_EQ(s.linhas("NFCE-001", 125),
              (QStringList{"<null>|<null>|<null>|<null>|<null>", "<null>|<null>|<null>|<null>|<null>"}));
}

TEST_F(ServicosSefazTeste, ConsultaGravaAAutorizacaoNaLinhaDoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    CupomServidor s;
    ASSERT_TRUE(s.servidor.ok()) << s.servidor.erro().toStdString();
    t.form2.Ado_Atualiza.apontar(s.servidor.fonte());
    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 41);
    ASSERT_TRUE(nota.erro.isEmpty());
    const QString resposta = comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
    ASSERT_EQ(Le_Tag_Xml("cStat", resposta), "100");
    // Inserted after the transmission and with its authorisation columns NULL, so whatever they
    // hold later was put there by the query.
    ASSERT_TRUE(s.insere("NFCE-001", 41, "41"));

    t.g.NumeroSerieECF = "NFCE-001";
    t.g.NumeroNFCe = 41;
    // The key identifies the note to the authority, while series and number locate the receipt
    // row, so all three must describe the same note.
    t.g.ChaveNFCe = nota.chave;
    Consulta_NFCe(t.ctx);
    EXPECT_EQ(t.msg.textos(), QStringList{"Autorizado o uso da NF-e"});
    EXPECT_EQ(s.linhas("NFCE-001", 41),
              QStringList{"Autorizado o uso da NF-e|" + t.g.DigValNFCe + "|" + Le_Tag_Xml("nProt", resposta) + "|" +
                          dataRecebimento(resposta) + "|1"});

    // A note the authority does not know records nothing.
    ASSERT_TRUE(s.insere("NFCE-001", 42, "42"));
    t.g.NumeroNFCe = 42;
    t.g.ChaveNFCe = ChaveTeste(42, "12345670");
    Consulta_NFCe(t.ctx);
    EXPECT_EQ(s.linhas("NFCE-001", 42), QStringList{"<null>|<null>|<null>|<null>|<null>"});
}

} // namespace
