// The DANFE NFC-e read back from its PDF (pdftotext, and zbarimg on the rendered page for the QR
// code), printed through the printer seam, and the note by e-mail to an SMTP sink on loopback.

#include "nfce/ConversorNFCe.h"
#include "nfce/DanfeEmail.h"
#include "nfce/DanfeNFCe.h"
#include "nfce/FluxoNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/NotasSefazTeste.h"
#include "nfce/SumidouroSmtp.h"
#include "nfce/ui/ImpressoraDanfceQt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::Funcoes_NFCe;

namespace {

// The code stays -1 for a program that did not start, timed out or crashed, so 0 means a real
// clean exit. The text is standard output only.
struct Saida {
    int codigo = -1;
    QByteArray texto;
};

// Runs a program to its end and collects what it printed. A missing program and one still running
// after 60 seconds both give the default Saida, code -1 and no text, so a caller that ignores the
// code sees empty output.
Saida executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return {};
    // After a crash exitCode() carries no meaning, so it is replaced by -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

// The PDF's text with every run of white space made one blank: lines wrap where the layout wants.
QString textoPdf(const QString& pdf) {
    // The final "-" sends the text to standard output instead of a file, and -layout keeps a label
    // and its value on the same row, which the expected strings rely on. If pdftotext fails the
    // text is empty, and the checks for required strings then fail.
    const Saida s = executa("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    QString t = QString::fromUtf8(s.texto);
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    return t.replace(brancos, QStringLiteral(" ")).trimmed();
}

// The page rendered as a PNG (kept in LUMIVO_DANFE_PNG when set, for a look) and its QR codes.
QString qrCodesDaPagina(const QString& pdf, const QString& nomePng) {
    // The image goes beside the PDF under a fixed name, so each call for the same folder
    // overwrites the last one. With -singlefile only the first page is rendered and no page number
    // is added to the name.
    const QString base = QFileInfo(pdf).absolutePath() + "/pagina";
    // The returned words can never equal a QR address, so the caller's comparison fails and shows
    // the cause.
    if (executa("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, base}).codigo != 0)
        return "pdftoppm falhou";
    const QString destino = qEnvironmentVariable("LUMIVO_DANFE_PNG");
    if (!destino.isEmpty()) {
        QDir().mkpath(destino);
        // QFile::copy does not overwrite, so an image left by an earlier run has to go first.
        QFile::remove(destino + "/" + nomePng);
        QFile::copy(base + ".png", destino + "/" + nomePng);
    }
    // With --raw the data comes without the symbol type in front. Several codes would come out on
    // several lines, so equality with one address also shows that a single code was read.
    const Saida s = executa("zbarimg", {"--raw", "-q", base + ".png"});
    return QString::fromUtf8(s.texto).trimmed();
}

// The address the note itself carries, for comparison with the scanned one. A CDATA wrapper has 9
// characters in front and 3 behind, hence the 12: a wrapped "abc" is 15 long, and mid(9, 3) gives
// "abc".
QString qrCodeDaNota(const QString& xml) {
    QString q = Le_Tag_Xml("qrCode", xml).trimmed();
    if (q.startsWith("<![CDATA[") && q.endsWith("]]>"))
        q = q.mid(9, q.size() - 12);
    return q;
}

// Gives expected strings the same collapsing that textoPdf applies to the page, without trimming
// the ends. It works on a copy because replace() changes the string in place.
QString espacos(const QString& s) {
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    return QString(s).replace(brancos, QStringLiteral(" "));
}

class DanfeEmailTeste : public NotasSefazTeste {
protected:
    // The printer is registered outside the fixture and would outlive the test that installs it.
    // Clearing it keeps SemServicoDeImpressaoSoArquivoPdf independent of the order in which tests
    // run.
    void TearDown() override { nfce::DefineImpressoraDanfce(nullptr); }
};

// Makes one note in each state and checks that its page shows the texts of that state, lacks those
// of the others, and carries a QR code that scans to the address in the XML.
TEST_F(DanfeEmailTeste, PdfDeNotaAutorizadaContingenciaEHomologacao) {
    struct Caso {
        const char* nome;
        QString xml;
        QStringList tem, naoTem;
    };
    FluxoNFCe producao = fluxo(501, 1);
    producao.inicio << DestinatarioCpf();
    const QString autorizada = autoriza(producao, 1);
    const QString homologacao = autoriza(fluxo(502, 2), 2);
    FluxoNFCe cont = fluxo(503, 2);
    // This note is signed but never authorized, so it has no protocol and its page must say that
    // authorization is pending.
    Contingencia(cont);
    const QString contingencia = assina(cont);
    ASSERT_FALSE(autorizada.isEmpty());
    ASSERT_FALSE(homologacao.isEmpty());

    const QString homologacaoAviso = "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    // Texts all three pages share. The amounts hang together: 2,000 x 10,00 is 20,00; 44,30 less
    // the 2,00 discount is 42,30; and 50,00 paid less 42,30 leaves 7,70 change.
    const QStringList comuns{"LOJA EXEMPLO COMERCIO LTDA",
                             "CNPJ: 11.222.333/0001-81 Inscrição Estadual: 111222333444",
                             "RUA DAS FLORES SALA 2, 100, CENTRO",
                             "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica",
                             "78912345",
                             "2,000 UN x 10,00 20,00",
                             "Qtde. total de itens 2",
                             "Valor total R$ 44,30",
                             "Desconto R$ -2,00",
                             "Valor a Pagar R$ 42,30",
                             "FORMA PAGAMENTO VALOR PAGO R$ Dinheiro 50,00",
                             "Troco R$ 7,70",
                             "Informação dos Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ 7,20",
                             "Consulte pela Chave de Acesso em",
                             "Valor Aproximado dos Tributos R$ 5.45 Fonte IBPT"};
    const nfce::LeituraDanfe a = nfce::LeNotaDanfe(autorizada.toUtf8());
    const nfce::LeituraDanfe h = nfce::LeNotaDanfe(homologacao.toUtf8());
    const nfce::LeituraDanfe c = nfce::LeNotaDanfe(contingencia.toUtf8());
    // Must stay ahead of the case table, which dereferences dados for the keys and protocols. When
    // a note cannot be read, erro says why.
    ASSERT_TRUE(a.dados && h.dados && c.dados) << a.erro.toStdString() << h.erro.toStdString() << c.erro.toStdString();
    // Each case lists what must and what must not appear. The contingency note is also a
    // test-environment one, so it needs both notices, while the production note must show neither.
    const Caso casos[] = {
        {"autorizada.png", autorizada,
         {"ARROZ TIPO 1 5KG", "https://127.0.0.1/prod/chave", nfce::ChaveEmGrupos(a.dados->chave),
          "CONSUMIDOR - CPF 123.456.789-09 - JOSE DA SILVA", "NFC-e nº 000000501 Série 001 16/12/2026 10:20:30",
          "Protocolo de autorização: " + a.dados->nProt, "Data de autorização: "},
         {homologacaoAviso, "EMITIDA EM CONTINGÊNCIA", "CONSUMIDOR NÃO IDENTIFICADO"}},
        {"homologacao.png", homologacao,
         {homologacaoAviso, "https://127.0.0.1/hom/chave", nfce::ChaveEmGrupos(h.dados->chave),
          "CONSUMIDOR NÃO IDENTIFICADO", "NFC-e nº 000000502 Série 001", "Protocolo de autorização: " + h.dados->nProt},
         {"EMITIDA EM CONTINGÊNCIA", "Pendente de autorização"}},
        {"contingencia.png", contingencia,
         {"EMITIDA EM CONTINGÊNCIA", "Pendente de autorização", homologacaoAviso, nfce::ChaveEmGrupos(c.dados->chave),
          "NFC-e nº 000000503 Série 001"},
         {"Protocolo de autorização"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString pdf = comp().ExportaDanfcePdf("1", k.xml, "", 1, "");
        const QString chave = nfce::LeNotaDanfe(k.xml.toUtf8()).dados->chave;
        // The file is named after the access key inside the XML, in the Danfe folder under the
        // program folder.
        EXPECT_EQ(pdf, QDir(t.amb.pastaPrograma).filePath("Danfe/" + chave + "-nfce.pdf"));
        const QString texto = textoPdf(pdf);
        for (const QString& s : comuns + k.tem)
            EXPECT_TRUE(texto.contains(espacos(s))) << s.toStdString() << "\n em: " << texto.toStdString();
        for (const QString& s : k.naoTem)
            EXPECT_FALSE(texto.contains(s)) << s.toStdString();
        const QString qr = qrCodeDaNota(k.xml);
        // Without this, a note with no QR address would match a page on which nothing was scanned,
        // since both would be empty.
        ASSERT_FALSE(qr.isEmpty());
        EXPECT_EQ(qrCodesDaPagina(pdf, QString::fromLatin1(k.nome)), qr);
    }
}

// Three refusals: an Id too short to hold a key, XML cut off in the middle, and a protocol whose
// key belongs to another note. In the last, the keys carry note numbers 000000001 and 000000002,
// and the error has to name that mismatch.
TEST(LeNotaDanfe, RecusaOQueNaoENotaOuProtocoloDeOutraNota) {
    EXPECT_FALSE(nfce::LeNotaDanfe("<NFe><infNFe Id=\"NFe123\"/></NFe>").dados);
    EXPECT_FALSE(nfce::LeNotaDanfe("<NFe><infNFe").dados);
    const QByteArray outra = "<nfeProc><NFe><infNFe Id=\"NFe35240300000000000191650010000000011123456780\"/></NFe>"
                             "<protNFe><infProt><chNFe>35240300000000000191650010000000021123456781</chNFe>"
                             "<nProt>1</nProt></infProt></protNFe></nfeProc>";
    const nfce::LeituraDanfe l = nfce::LeNotaDanfe(outra);
    EXPECT_FALSE(l.dados);
    EXPECT_TRUE(l.erro.contains("outra nota")) << l.erro.toStdString();
}

// Prints starting from the key alone: Imprime_Danfe has to find the kept XML by ChaveNFCe. The
// printer name is a PDF path, so the result can be read and scanned like an exported page.
TEST_F(DanfeEmailTeste, ImprimeDanfePelaImpressoraDoSistema) {
    const QString xml = autoriza(fluxo(601, 2), 2);
    const QString chave = nfce::LeNotaDanfe(xml.toUtf8()).dados->chave;
    nfce::InstalaImpressoraDanfceQt();
    t.g.ImpressoraDANFe = t.pasta.arquivo("impressora-danfe.pdf");
    t.g.ChaveNFCe = chave;
    Imprime_Danfe(t.ctx);
    EXPECT_TRUE(t.msg.caixas.isEmpty());
    EXPECT_TRUE(textoPdf(t.g.ImpressoraDANFe).contains(nfce::ChaveEmGrupos(chave)));
    EXPECT_EQ(qrCodesDaPagina(t.g.ImpressoraDANFe, "impressora.png"), qrCodeDaNota(xml));

    // A key that names no kept file, or is no key at all, prints nothing.
    QFile::remove(t.g.ImpressoraDANFe);
    // The first key has path parts in front, the second has the right 44 characters but ends in a
    // letter, and the third is valid. The valid one must come last, because its XML is deleted on
    // that turn.
    for (const QString& k : QStringList{"../../" + chave, chave.left(43) + "x", chave}) {
        if (k == chave) {
            // A successful removal proves the note was kept under this name, so the failure that
            // follows comes from the missing file and not from the key.
            ASSERT_TRUE(QFile::remove(comp().DiretorioXml() + chave + "-nfce.xml"));
        }
        t.msg.caixas.clear();
        t.g.ChaveNFCe = k;
        Imprime_Danfe(t.ctx);
        EXPECT_EQ(t.msg.caixas, (QList<Caixa>{{"Lumivo", "Arquivo XML não localizado!", Icone::Critico, Botoes::Ok, 1}}))
            << k.toStdString();
        // The earlier printout was deleted before the loop, so a file here could only come from
        // one of these calls.
        EXPECT_FALSE(QFile::exists(t.g.ImpressoraDANFe));
    }
}

// With no printer registered, a printer name raises ErroComponenteNFCe, while a path to a PDF file
// still gets its page.
TEST_F(DanfeEmailTeste, SemServicoDeImpressaoSoArquivoPdf) {
    const QString xml = autoriza(fluxo(602, 2), 2);
    EXPECT_THROW(comp().ImprimeDanfce("1", xml, "", "Balcao"), ErroComponenteNFCe);
    const QString pdf = t.pasta.arquivo("balcao.pdf");
    comp().ImprimeDanfce("1", xml, "", pdf);
    EXPECT_TRUE(textoPdf(pdf).contains("Consulte pela Chave de Acesso em"));
}

// Starts each e-mail test with an authorized note, full mail settings and a recipient. Tests then
// point SMTPPorta at their own sink and change just what they examine.
class EmailTeste : public DanfeEmailTeste {
protected:
    QStringList rotulos;
    // Stands in for the screen's status label and keeps each text in order, so tests can check the
    // sequence and not just the last one.
    std::function<void(const QString&)> lbl = [this](const QString& s) { rotulos << s; };
    QString xml, chave;

    void SetUp() override {
        // The base has to run first, since it prepares the state that autoriza and the settings
        // below work on.
        DanfeEmailTeste::SetUp();
        xml = autoriza(fluxo(123, 2), 2);
        chave = nfce::LeNotaDanfe(xml.toUtf8()).dados->chave;
        configuraEmail();
        t.g.ChaveNFCe = chave;
        t.g.CCFTexto = "123";
        t.g.DataAuxiliar = QDate(2026, 12, 16);
        t.g.ConsumidorNome = "JOSE DA SILVA";
        // The blanks around the address are deliberate: the message and the SMTP session must show
        // it without them.
        t.g.ConsumidorEmail = " cliente@exemplo.com.br ";
    }
    // What any failed sending must leave behind: one status text and one critical box that opens
    // with the given reason. Only the start is compared, as the rest may be the server's or the
    // TLS library's wording. The password must not leak into the box. The ASSERT leaves only this
    // helper, not the calling test.
    void falhou(const QString& inicioMotivo) {
        EXPECT_EQ(rotulos, QStringList{"Falha no envio do e-Mail!"});
        ASSERT_EQ(t.msg.caixas.size(), 1);
        EXPECT_EQ(t.msg.caixas[0].icone, Icone::Critico);
        EXPECT_EQ(t.msg.caixas[0].titulo, "Lumivo");
        EXPECT_TRUE(t.msg.caixas[0].texto.startsWith(inicioMotivo)) << t.msg.caixas[0].texto.toStdString();
        EXPECT_FALSE(t.msg.caixas[0].texto.contains(OpcoesSumidouro().senha));
    }
};

TEST_F(EmailTeste, NotaPorEmailComXmlEDanfe) {
    SumidouroSmtp smtp(sim);
    ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
    t.g.SMTPPorta = QString::number(smtp.porta());
    Envia_Email(t.ctx, lbl);
    // The second, empty text is the label being cleared after the success message.
    EXPECT_EQ(rotulos, (QStringList{"E-mail Enviado com Sucesso!", ""}));
    EXPECT_EQ(t.msg.caixas, (QList<Caixa>{{"Lumivo", "E-Mail enviado com Sucesso!", Icone::Nenhum, Botoes::Ok, 1}}));

    const QList<QByteArray> recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemMime m = LeMensagem(recebidas[0]);
    // The receipt number "123" is padded with zeros to eight digits in the subject, while the body
    // below shows it as it stands.
    EXPECT_EQ(m.assunto, "Nota Fiscal Consumidor Eletrônica: 00000123");
    EXPECT_EQ(m.cabecalhos.value("from"), "<loja@exemplo.com.br>");
    EXPECT_EQ(m.cabecalhos.value("to"), "<cliente@exemplo.com.br>");
    // The order is fixed: the text, the XML, then the PDF.
    ASSERT_EQ(m.partes.size(), 3);
    EXPECT_EQ(m.partes[0].conteudo,
              QString("Segue em anexo, XML com a Nota Fiscal Consumidor Eletrônica e o DANFE\r\n"
                      "Emitente: LOJA EXEMPLO COMERCIO LTDA\r\nDestinatário: JOSE DA SILVA\r\nNota: 123\r\n"
                      "Data Emissão: 16/12/2026\r\nChave de Acesso: " + chave + "\r\n"
                      "Sistema para emissão de NFC-e *** Kavro Tecnologia Ltda *** (11) 4000-1234")
                  .toUtf8());
    QFile kept(comp().DiretorioXml() + chave + "-nfce.xml");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The attachment must equal the kept file byte for byte, since any change to the signed XML
    // could break its signature.
    EXPECT_EQ(m.partes[1].conteudo, kept.readAll());
    EXPECT_TRUE(m.partes[1].cabecalhos.value("content-disposition").contains(QByteArray(chave.toLatin1() + "-nfce.xml")));
    EXPECT_TRUE(m.partes[2].conteudo.startsWith("%PDF"));
    EXPECT_TRUE(m.partes[2].cabecalhos.value("content-disposition").contains(QByteArray(chave.toLatin1() + "-nfce.pdf")));

    // TLS came before the login, which is the sender's address when no SMTP user is set.
    const QStringList s = smtp.sessoes();
    const auto tls = s.indexOf("TLS");
    const auto auth = s.indexOf(QRegularExpression("^AUTH (PLAIN|LOGIN) loja@exemplo.com.br:s3nh@-SMTP$"));
    // indexOf gives -1 when nothing matches. Without this check, a login at position 0 with no TLS
    // at all would pass the next one, as 0 is greater than -1.
    EXPECT_GE(tls, 0) << s.join('\n').toStdString();
    EXPECT_GT(auth, tls) << s.join('\n').toStdString();
    EXPECT_TRUE(s.contains("RCPT TO:<cliente@exemplo.com.br>")) << s.join('\n').toStdString();
}

// The sink offers LOGIN alone, so the client cannot pick PLAIN, and the configured user must
// replace the sender's address, without its surrounding blanks.
TEST_F(EmailTeste, LoginDoUsuarioSmtpQuandoConfigurado) {
    OpcoesSumidouro o;
    o.mecanismos = "LOGIN";
    o.usuario = "conta-smtp";
    SumidouroSmtp smtp(sim, o);
    ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
    t.g.SMTPPorta = QString::number(smtp.porta());
    t.g.SMTPUsuario = " conta-smtp ";
    Envia_Email(t.ctx, lbl);
    EXPECT_EQ(rotulos, (QStringList{"E-mail Enviado com Sucesso!", ""}));
    EXPECT_TRUE(smtp.sessoes().contains("AUTH LOGIN conta-smtp:s3nh@-SMTP")) << smtp.sessoes().join('\n').toStdString();
    EXPECT_EQ(smtp.mensagens().size(), 1);
}

TEST_F(EmailTeste, ConfiguracaoFaltandoNaOrdemNaoEnviaNada) {
    SumidouroSmtp smtp(sim);
    ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
    struct Caso {
        // A pointer to member lets one loop blank a different setting in each case.
        QString EstadoGlobal::*campo;
        const char* valor;
        const char* mensagem;
    };
    // Each case spoils a single setting and expects its own message; blanks count as missing. In
    // the last one a line break in the address would start a second header, so the address is
    // refused before anything is sent.
    const Caso casos[] = {
        {&EstadoGlobal::EmitenteEmailResponsavel, " ", "E-mail do Remetende não Cadastrado!"},
        {&EstadoGlobal::SMTPServidor, "", "Servidor SMTP não Cadastrado!"},
        {&EstadoGlobal::SMTPPorta, "  ", "Porta do Servidor SMTP não Cadastrado!"},
        {&EstadoGlobal::SMTPSenha, "", "Senha do E-mail não Cadastrada!"},
        {&EstadoGlobal::SMTPPorta, "25a", "Porta do Servidor SMTP inválida: \"25a\"."},
        {&EstadoGlobal::ConsumidorEmail, "cliente@exemplo.com.br\r\nBcc: outro@exemplo.com.br",
         "E-mail do destinatário inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        rotulos.clear();
        t.msg.caixas.clear();
        // Set before the old value is saved, so the cases that spoil the port also put back the
        // sink's real one.
        t.g.SMTPPorta = QString::number(smtp.porta());
        const QString antes = t.g.*c.campo;
        t.g.*c.campo = QString::fromUtf8(c.valor);
        // Dropping the component makes the reload start afresh, without values left from the
        // previous case.
        t.g.ComponenteNFCe = nullptr;
        Carrega_Config_Componente(t.ctx);
        Envia_Email(t.ctx, lbl);
        falhou(QString::fromUtf8(c.mensagem));
        // Loading stops at the first missing setting: the sender was already taken over, but the
        // port stays 0 although SMTPPorta holds the sink's port.
        if (c.campo == &EstadoGlobal::SMTPServidor) {
            EXPECT_EQ(comp().Email().remetente, "loja@exemplo.com.br");
            EXPECT_EQ(comp().Email().servidor, "");
            EXPECT_EQ(comp().Email().porta, 0);
        }
        t.g.*c.campo = antes;
    }
    // One sink serves all the cases, so an empty list shows that none of them got as far as an
    // SMTP session.
    EXPECT_TRUE(smtp.sessoes().isEmpty()) << smtp.sessoes().join('\n').toStdString();
}

// Three servers that fail differently: one refuses, one never answers, one offers no TLS.
// senhaChegou tells whether a login is expected in the sink's record, which is so only for the
// refusing one.
TEST_F(EmailTeste, RecusaSilencioESemTlsTerminamEmFalha) {
    struct Caso {
        OpcoesSumidouro opcoes;
        const char* motivo;
        bool senhaChegou;
    };
    OpcoesSumidouro recusa, mudo, semTls;
    recusa.modo = "recusa";
    mudo.modo = "mudo";
    semTls.tls = false;
    const Caso casos[] = {{recusa, "Falha no envio do e-mail: ", true},
                          {mudo, "Falha no envio do e-mail: o servidor SMTP não respondeu em 1500 ms", false},
                          {semTls, "Falha no envio do e-mail: ", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcoes.modo.toStdString() + (c.opcoes.tls ? "" : " sem TLS"));
        // Only the mute sink is waited out; the others answer, however slowly the machine runs.
        Arq_INI::gravar(t.g.CaminhoNfceConfig, "MAIL", "TempoLimiteMs",
                        c.opcoes.modo == QLatin1String("mudo") ? "1500" : "60000");
        // The time limit comes from the INI file, so it has to be written before this reload. The
        // port is set later, once the sink exists, and is picked up when sending.
        Carrega_Config_Componente(t.ctx);
        rotulos.clear();
        t.msg.caixas.clear();
        SumidouroSmtp smtp(sim, c.opcoes);
        ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
        t.g.SMTPPorta = QString::number(smtp.porta());
        Envia_Email(t.ctx, lbl);
        falhou(QString::fromUtf8(c.motivo));
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        // Without TLS the password is never sent; the refusing sink got it over TLS.
        EXPECT_EQ(!smtp.sessoes().filter(QRegularExpression("^AUTH ")).isEmpty(), c.senhaChegou)
            << smtp.sessoes().join('\n').toStdString();
    }
}

// With the CA setting emptied, the sink's certificate can no longer be verified. The sending must
// end there, before any login, so neither the password nor the message reaches the server.
TEST_F(EmailTeste, ServidorNaoConfiavelRecusado) {
    SumidouroSmtp smtp(sim);
    ASSERT_TRUE(smtp.ok()) << smtp.erro().toStdString();
    t.g.SMTPPorta = QString::number(smtp.porta());
    Arq_INI::gravar(t.g.CaminhoNfceConfig, "MAIL", "CertificadosAC", "");
    t.g.ComponenteNFCe = nullptr;
    Carrega_Config_Componente(t.ctx);
    Envia_Email(t.ctx, lbl);
    falhou("Falha no envio do e-mail: ");
    EXPECT_TRUE(smtp.sessoes().filter(QRegularExpression("^AUTH ")).isEmpty());
    EXPECT_TRUE(smtp.mensagens().isEmpty());
}

TEST(MensagemEmail, AssuntoLongoEmPalavrasCodificadasEEnderecos) {
    nfce::ConfigEmail c;
    c.remetente = "loja@exemplo.com.br";
    c.destinatario = "cliente@exemplo.com.br";
    // Three times 46 characters make 138, with accents and dashes, so the subject cannot fit one
    // line and must be split into several encoded words. Decoding has to restore it exactly,
    // trailing blank included.
    c.assunto = QString("Nota Fiscal Consumidor Eletrônica: 00000123 — ").repeated(3);
    // SMTP treats a leading dot specially, so a body line that starts with one must come back
    // unchanged.
    c.corpo = "linha 1\r\n.linha com ponto";
    const MensagemMime m = LeMensagem(nfce::MontaMensagem(c, {}, QDateTime(QDate(2026, 12, 16), QTime(10, 0))));
    EXPECT_EQ(m.assunto, c.assunto);
    // Splitting at the line feed leaves the carriage return on each line, so it counts towards the
    // 78.
    for (const QByteArray& l : nfce::MontaMensagem(c, {}, QDateTime::currentDateTime()).split('\n'))
        EXPECT_LE(l.size(), 78) << l.constData();
    ASSERT_EQ(m.partes.size(), 1);
    EXPECT_EQ(m.partes[0].conteudo, c.corpo.toUtf8());
    for (const char* a : {"a@b.com.br", "nome.sobrenome+nfce@loja.com"})
        EXPECT_TRUE(nfce::EnderecoValido(a)) << a;
    // Refused are a missing at sign, a domain without a dot, inner blanks, line breaks, angle
    // brackets and a list of two addresses.
    for (const char* a : {"", "sem-arroba", "a@b", "a b@c.com", "a@b.com\r\nBcc: x@y.com", "<a@b.com>", "a@b.com,c@d.com"})
        EXPECT_FALSE(nfce::EnderecoValido(a)) << a;
}

} // namespace
