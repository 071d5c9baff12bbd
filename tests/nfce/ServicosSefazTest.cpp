// The component's calls to the tax authority and the status, consultation and voiding services,
// against the authority simulator over HTTPS on loopback.

#include "base/Arq_INI.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/Grava_Config_NFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/NotaTeste.h"
#include "nfce/ServicosSefaz.h"
#include "nfce/ServidoresNFCe.h"
#include "nfce/SimuladorSefaz.h"
#include "nfce/TransporteSoap.h"
#include "support/Fixtures.h"

#include <QProcess>

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::Funcoes_NFCe;

namespace {

bool validaEsquema(const QString& arquivo, const char* xsd, QString* saida) {
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        QStringLiteral(LUMIVO_ESQUEMAS_NFE "/") + QLatin1String(xsd), arquivo});
    p.waitForFinished(30000);
    *saida = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class ServicosSefazTeste : public ::testing::Test {
protected:
    AmbienteTeste t;
    SimuladorSefaz sim;

    void SetUp() override {
        ASSERT_TRUE(sim.ok()) << sim.erro().toStdString();
        sim.escreveServidores(t.amb.pastaPrograma);
        t.g.TituloSistema = QStringLiteral("Lumivo");
        t.g.EmitenteUF = QStringLiteral("SP");
        t.g.EmitenteCNPJ = QStringLiteral("00000000000191");
        t.g.CertificadoTipo = QStringLiteral("0");
        t.g.CertificadoNome = sim.certificadoCliente();
        t.g.CertificadoPinCode = SimuladorSefaz::pinCliente();
        t.g.AmbienteNFCe = 2;
        t.g.SerieNFCe = QStringLiteral("1");
        Grava_Config_NFCe(t.ctx);
        Carrega_Config_Componente(t.ctx);
        comp().Servicos.tempoLimiteMs = 4000;
        comp().Servicos.intervaloReciboMs = 10;
    }
    spdNFe& comp() { return *t.g.ComponenteNFCe; }
    QString ultimoPedido() const {
        const QStringList a = sim.arquivosPedidos();
        return a.isEmpty() ? QString() : QFileInfo(a.last()).fileName();
    }
};

TEST(LeTagXml, UltimaOcorrenciaComOuSemAtributos) {
    const QString xml = QStringLiteral("<r><cStat>104</cStat><xMotivo>Lote processado</xMotivo><protNFe versao=\"4.00\">"
                                       "<infProt Id=\"x\"><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                                       "</infProt></protNFe><vazio/></r>");
    EXPECT_EQ(Le_Tag_Xml("cStat", xml), "100");
    EXPECT_EQ(Le_Tag_Xml("xMotivo", xml), "Autorizado o uso da NF-e");
    EXPECT_EQ(Le_Tag_Xml("infProt", xml), "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>");
    EXPECT_EQ(Le_Tag_Xml("nProt", xml), "");
    EXPECT_EQ(Le_Tag_Xml("vazio", xml), "");
    EXPECT_EQ(Le_Tag_Xml("cStat", ""), "");
}

TEST(ServidoresNFCe, ArquivoDaUFComCaminhoDaACRelativoAoArquivo) {
    QTemporaryDir d;
    const QString ini = d.filePath("nfceServidoresHom.ini");
    Arq_INI::gravar(ini, "Geral", "CertificadosAC", "ac/sefaz.pem");
    Arq_INI::gravar(ini, "SP", "NFeStatusServico4", "https://sefaz.exemplo/ws/NFeStatusServico4.asmx");
    Arq_INI::gravar(ini, "sp", "urlChave", "https://sefaz.exemplo/consulta");
    const LeituraServidores l = LeServidores(ini, "sp");
    ASSERT_TRUE(l.servidores) << l.erro.toStdString();
    EXPECT_EQ(l.servidores->url(ServicoSefaz::StatusServico), "https://sefaz.exemplo/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(l.servidores->urlChave, "https://sefaz.exemplo/consulta");
    EXPECT_EQ(l.servidores->url(ServicoSefaz::Autorizacao), "");
    EXPECT_EQ(l.servidores->certificadosAC, QDir(d.path()).absoluteFilePath("ac/sefaz.pem"));

    EXPECT_FALSE(LeServidores(ini, "RJ").servidores);
    EXPECT_TRUE(LeServidores(ini, "RJ").erro.contains("RJ"));
    EXPECT_FALSE(LeServidores(d.filePath("falta.ini"), "SP").servidores);
    // The templates shipped with the program hold every state, empty for the installer.
    for (const char* modelo : {"nfceServidoresHom.ini", "nfceServidoresProd.ini"}) {
        const QString m = QStringLiteral(LUMIVO_SOURCE_DIR "/src/nfce/modelos/") + QLatin1String(modelo);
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
        Grava_Config_NFCe(t.ctx);
        try {
            c.LoadConfig(t.g.CaminhoNfceConfig);
            ADD_FAILURE() << tipo << ": aceito";
        } catch (const ErroComponenteNFCe& e) {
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
    EXPECT_TRUE(c.DiretorioXml().endsWith('/'));
}

TEST_F(ServicosSefazTeste, StatusPeloCodigoEAmbienteUnico) {
    struct Caso {
        qint16 ambiente;
        const char* regra;
        bool resultado;
        const char* caminho;
        QStringList caixas;
    };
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
    comp().Servicos.tempoLimiteMs = 1500;
    for (const Caso& c : casos) {
        t.msg.caixas.clear();
        sim.forcar(QString::fromLatin1(c.regra));
        t.g.AmbienteNFCe = c.ambiente;
        EXPECT_EQ(Status_Servico(t.ctx), c.resultado) << c.regra;
        EXPECT_EQ(t.msg.textos(), c.caixas) << c.ambiente << " " << c.regra;
        EXPECT_TRUE(ultimoPedido().contains(QStringLiteral("-%1-NFeStatusServico4").arg(QLatin1String(c.caminho))))
            << ultimoPedido().toStdString();
        const QByteArray dados = SimuladorSefaz::dados(sim.pedidos().last());
        EXPECT_TRUE(dados.contains(c.ambiente == 1 ? "<tpAmb>1</tpAmb>" : "<tpAmb>2</tpAmb>")) << dados.constData();
    }
    ASSERT_FALSE(t.msg.caixas.isEmpty());
    EXPECT_EQ(t.msg.caixas.last().icone, Icone::Critico);
}

TEST_F(ServicosSefazTeste, StatusSemServidorNaoEnviaNada) {
    sim.parar();
    EXPECT_FALSE(Status_Servico(t.ctx));
    EXPECT_EQ(t.msg.textos(), QStringList{"Erro de comunicação com o servidor da Sefaz"});
    EXPECT_TRUE(sim.pedidos().isEmpty());
}

TEST_F(ServicosSefazTeste, TransporteExigeCertificadosDosDoisLados) {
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
    const qsizetype recebidos = sim.pedidos().size();

    ConfigTransporte semAC = cfg;
    semAC.certificadosAC.clear(); // the system's CAs do not know the test server
    const RespostaSoap r1 = EnviaSoap(semAC, l.servidores->statusServico, ServicoSefaz::StatusServico, pedido);
    EXPECT_EQ(r1.resultado, ResultadoEnvio::NaoEnviado) << r1.erro.toStdString();

    ConfigTransporte semCliente = cfg;
    semCliente.certificado.clear();
    const RespostaSoap r2 = EnviaSoap(semCliente, l.servidores->statusServico, ServicoSefaz::StatusServico, pedido);
    EXPECT_NE(r2.resultado, ResultadoEnvio::Respondido);

    ConfigTransporte fechado = cfg;
    const RespostaSoap r3 = EnviaSoap(fechado, QStringLiteral("https://127.0.0.1:%1/hom/NFeStatusServico4").arg(portaFechada()),
                                      ServicoSefaz::StatusServico, pedido);
    EXPECT_EQ(r3.resultado, ResultadoEnvio::NaoEnviado);
    EXPECT_EQ(sim.pedidos().size(), recebidos) << "nada passou sem os dois certificados";
}

struct CasoTransmissao {
    const char* regras;
    const char* cStat;    // of the note's protocol, empty when the call fails
    bool arquivo;         // <key>-nfce.xml written
    int falha;            // 0 none, 1 surely not sent, 2 may have reached, 3 other error
};

TEST_F(ServicosSefazTeste, TransmissaoPelaTabelaDeRespostasForcadas) {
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
        {"NFeAutorizacao4 * outrachave", "", false, 3},
    };
    comp().Servicos.tempoLimiteMs = 1500;
    int numero = 200;
    for (const CasoTransmissao& c : casos) {
        SCOPED_TRACE(c.regras);
        sim.forcar(QString::fromLatin1(c.regras));
        const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), ++numero);
        ASSERT_TRUE(nota.erro.isEmpty()) << nota.erro.toStdString();
        const QString arquivo = comp().DiretorioXml() + nota.chave + "-nfce.xml";
        int falha = 0;
        QString resposta;
        try {
            comp().DefineAmbiente(2);
            resposta = comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
        } catch (const ErroComunicacaoNFCe& e) {
            falha = e.talvezRecebido() ? 2 : 1;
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
        assinada.remove(0, assinada.indexOf("<NFe"));
        const QList<QByteArray> pedidos = sim.pedidos();
        bool achou = false;
        for (const QByteArray& p : pedidos)
            achou = achou || SimuladorSefaz::dados(p).contains(assinada);
        EXPECT_TRUE(achou);
        if (c.arquivo) {
            QString saida;
            EXPECT_TRUE(validaEsquema(arquivo, "procNFe_v4.00.xsd", &saida)) << saida.toStdString();
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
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
    EXPECT_EQ(f.readAll(), autorizado);
    f.close();

    // Another key for that number: 539.
    const NotaTeste outra = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 77, "87654321");
    ASSERT_TRUE(outra.erro.isEmpty());
    EXPECT_EQ(Le_Tag_Xml("cStat", comp().TransmiteNota("1", QString::fromUtf8(outra.xml), 0)), "539");
    EXPECT_FALSE(QFileInfo::exists(comp().DiretorioXml() + outra.chave + "-nfce.xml"));
}

TEST_F(ServicosSefazTeste, TransmissaoRecusaOutroAmbienteEPortaFechada) {
    const NotaTeste producao = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 5, "12345670", 1);
    ASSERT_TRUE(producao.erro.isEmpty());
    comp().DefineAmbiente(2);
    try {
        (void)comp().TransmiteNota("1", QString::fromUtf8(producao.xml), 0);
        ADD_FAILURE() << "nota de produção enviada à homologação";
    } catch (const ErroComunicacaoNFCe& e) {
        EXPECT_FALSE(e.talvezRecebido());
    }
    EXPECT_TRUE(sim.pedidos().isEmpty());

    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 6);
    sim.parar();
    try {
        (void)comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0);
        ADD_FAILURE() << "sem erro com a porta fechada";
    } catch (const ErroComunicacaoNFCe& e) {
        EXPECT_FALSE(e.talvezRecebido()) << e.descricao().toStdString();
        EXPECT_TRUE(e.descricao().contains("não foi enviada")) << e.descricao().toStdString();
    }
}

TEST_F(ServicosSefazTeste, ConsultaDeChaveDesconhecidaEOutraChave) {
    t.g.ChaveNFCe = ChaveTeste(900, "12345670");
    t.g.AmbienteNFCe = 3; // neither value: homologation, as for every call
    Consulta_NFCe(t.ctx);
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "Rejeição: NF-e não consta na base de dados da SEFAZ");
    EXPECT_EQ(t.msg.textos(), QStringList{"Erro: Rejeição: NF-e não consta na base de dados da SEFAZ"});
    EXPECT_TRUE(ultimoPedido().contains("-hom-NFeConsultaProtocolo4"));

    t.msg.caixas.clear();
    sim.forcar("NFeConsultaProtocolo4 * outrachave");
    Consulta_NFCe(t.ctx);
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_TRUE(t.msg.caixas[0].texto.startsWith("Erro: Resposta da SEFAZ para outra chave"))
        << t.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(t.msg.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(t.g.MotivoRetornoNFCe, "") << "an earlier reason does not pass for this answer";

    t.msg.caixas.clear();
    sim.parar();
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
    EXPECT_EQ(t.g.ProtocoloNFCe, Le_Tag_Xml("nProt", resposta));
    EXPECT_EQ(t.g.DigValNFCe, Le_Tag_Xml("DigestValue", QString::fromUtf8(nota.xml)));
    EXPECT_EQ(t.g.DataEntregaNFCe, QDate::currentDate().toString("dd/MM/yyyy"));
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
    f.close();
    QProcess p;
    p.start("xmlsec1", {"--verify", "--trusted-pem", sim.ca(), "--id-attr:Id",
                        QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QLatin1String(grupo), f.fileName()});
    p.waitForFinished(30000);
    *saida = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(ServicosSefazTeste, InutilizacaoPelaTabela) {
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
    t.relogio.definir(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    int numero = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regras);
        sim.forcar(QString::fromLatin1(c.regras));
        t.g.AmbienteNFCe = c.ambiente;
        t.g.NumeroInicialInutilizar = QString::number(++numero);
        t.g.NumeroFinalInutilizar = QString::number(++numero);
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
            EXPECT_FALSE(nomes.last().contains("NFeInutilizacao4"));
            continue;
        }
        ASSERT_TRUE(nomes.last().contains(c.ambiente == 1 ? "-prod-NFeInutilizacao4" : "-hom-NFeInutilizacao4"));
        ASSERT_EQ(pedidos.size(), antes + 2); // status, then the voiding
        const QByteArray dados = SimuladorSefaz::dados(pedidos.last());
        EXPECT_TRUE(dados.contains("<ano>24</ano>")) << dados.constData();
        EXPECT_TRUE(dados.contains("<xJust>Numero nao sera utilizado</xJust>"));
        EXPECT_TRUE(dados.contains(QStringLiteral("<nNFIni>%1</nNFIni><nNFFin>%2</nNFFin>")
                                       .arg(numero - 1)
                                       .arg(numero)
                                       .toLatin1()));
        QString saida;
        EXPECT_TRUE(assinaturaConfere(sim, dados, "infInut", &saida)) << saida.toStdString();
        QByteArray adulterado = dados;
        adulterado.replace("<ano>24</ano>", "<ano>23</ano>");
        EXPECT_FALSE(assinaturaConfere(sim, adulterado, "infInut", &saida));
    }
}

TEST_F(ServicosSefazTeste, CancelamentoPorEvento) {
    const NotaTeste nota = NotaAssinada(sim.certificadoCliente(), SimuladorSefaz::pinCliente(), 55);
    ASSERT_TRUE(nota.erro.isEmpty());
    const QString protocolo = Le_Tag_Xml("nProt", comp().TransmiteNota("1", QString::fromUtf8(nota.xml), 0));
    ASSERT_FALSE(protocolo.isEmpty());

    auto cancela = [&](QString* resposta) {
        QString fuso = "-03:00";
        comp().CancelarNFeEvento(nota.chave, protocolo, "Cancelamento a pedido do cliente", "2024-03-05T14:10:00", 1,
                                 fuso, "1", *resposta);
    };
    QString resposta;
    cancela(&resposta);
    EXPECT_EQ(Le_Tag_Xml("cStat", resposta), "135");
    EXPECT_FALSE(Le_Tag_Xml("nProt", resposta).isEmpty());
    const QByteArray dados = SimuladorSefaz::dados(sim.pedidos().last());
    EXPECT_TRUE(dados.contains(("<chNFe>" + nota.chave + "</chNFe>").toLatin1()));
    EXPECT_TRUE(dados.contains("<dhEvento>2024-03-05T14:10:00-03:00</dhEvento>"));
    QString saida;
    EXPECT_TRUE(assinaturaConfere(sim, dados, "infEvento", &saida)) << saida.toStdString();

    cancela(&resposta);
    EXPECT_EQ(Le_Tag_Xml("cStat", resposta), "573");

    sim.forcar("NFeRecepcaoEvento4 * outroevento");
    EXPECT_THROW(cancela(&resposta), ErroComponenteNFCe);
}

} // namespace
