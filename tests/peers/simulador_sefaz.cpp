// Tax-authority simulator: the NFC-e web services over HTTPS on loopback, for the tests.
//
//   simulador_sefaz --pasta DIR --esquemas DIR_DOS_XSD
//
// DIR holds servidor.pem and servidor.key (its TLS identity), ca.pem (the CA a client
// certificate must come from, also the trust anchor of the XML signatures) and, optionally,
// forcados.txt. It prints "PORTA <n>" once listening on 127.0.0.1 and ends when its standard
// input closes, so a test that dies takes it along.
//
// Paths are /hom/<Service> (tpAmb 2) and /prod/<Service> (tpAmb 1). Each request body is kept
// byte for byte as DIR/pedidos/NNNN-<amb>-<Service>.xml before anything else happens. Each
// message is checked against its official schema (225 for the lot, 215 otherwise) and, when
// signed, by xmlsec against ca.pem (297): in process, as `xmlsec1 --verify --trusted-pem ca.pem`
// would (the tool itself when the library cannot start). State is kept: an authorised key sent again
// gets 204, another key with the same number 539, a query for an unknown key 217. A note is also
// held to the authority's rules on its content that the schema cannot state: the items' ICMS
// code table must be the regime's (CSOSN under CRT 1 or 4: 590 otherwise; CST under CRT 2 or 3:
// 591 otherwise) and the approximate-tax total must be the sum of its items' (685).
//
// forcados.txt, read again at every request, one rule a line: "<Service|*> <number|*> <action>
// [times] [# xMotivo]" (after " # ", the text a decided note's xMotivo takes instead of its code's). The number is the note's nNF (taken from the key for queries and events, nNFIni for
// voidings); with `times` the rule serves that many requests and then no more. Actions: a cStat
// (100, 150, 103, 105, 110, 301, 302, 204, 539, 217, 135, 155, 573, 102, 241, 107, 108, ...);
// "atraso" (process, never answer); "perdida" (the note never arrives: nothing kept, no answer);
// "queda" (process, close without answer); "segura" (process, hold the answer until the file
// DIR/libera exists, then send it); "outrachave" / "outrafaixa" / "outroevento" (answer
// for something else).
//
// Every note the authority decides (authorised or denied) adds "<key> <cStat>" to DIR/notas.txt;
// every forced answer served adds "<Service> <number> <action>" to DIR/forcadas.txt.
// Connections stay open between requests (HTTP/1.1 keep-alive) unless the client asks to close.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// One parsed line of forcados.txt. The struct is rebuilt at every request, so it holds no count of
// its own. The uses already served live in m_usos.
struct Regra {
    QString servico, numero, acao, motivo;
    int vezes = -1; // -1: always
    // The whole line after whitespace is simplified, used as the key of m_usos. Two identical
    // lines share one count, and editing a line while the simulator runs starts a new one.
    QString linha;
};

// What is remembered of a note once decided. decideNota stores one only when the code is an
// authorisation or a denial, so an entry in m_notas means the number is used up. A cancellation
// sets the flag and leaves cStat as first decided, because consulta reports both.
struct Nota {
    QString chave, cnpj, serie, nNF, nProt, digVal, cStat;
    bool cancelada = false;
};

// The standard text of a code. A code outside the table still gets a generic rejection text, so a
// rule can force one that is not listed here.
QString motivo(const QString& c) {
    static const QHash<QString, QString> t = {
        {"100", "Autorizado o uso da NF-e"},
        {"101", "Cancelamento de NF-e homologado"},
        {"102", "Inutilização de número homologado"},
        {"103", "Lote recebido com sucesso"},
        {"104", "Lote processado"},
        {"105", "Lote em processamento"},
        {"106", "Lote não localizado"},
        {"107", "Serviço em Operação"},
        {"108", "Serviço Paralisado Momentaneamente (curto prazo)"},
        {"109", "Serviço Paralisado sem Previsão"},
        {"110", "Uso Denegado"},
        {"128", "Lote de Evento Processado"},
        {"135", "Evento registrado e vinculado a NF-e"},
        {"150", "Autorizado o uso da NF-e, autorização fora de prazo"},
        {"155", "Cancelamento homologado fora de prazo"},
        {"204", "Rejeição: Duplicidade de NF-e"},
        {"215", "Rejeição: Falha no schema XML"},
        {"217", "Rejeição: NF-e não consta na base de dados da SEFAZ"},
        {"225", "Rejeição: Falha no Schema XML do lote de NFe"},
        {"241", "Rejeição: Um número da faixa já foi utilizado"},
        {"252", "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
        {"297", "Rejeição: Assinatura difere do calculado"},
        {"301", "Uso Denegado: Irregularidade fiscal do emitente"},
        {"302", "Uso Denegado: Irregularidade fiscal do destinatário"},
        {"539", "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"},
        {"573", "Rejeição: Duplicidade de Evento"},
        {"590", "Rejeição: Informado CST para emissor do Simples Nacional (CRT=1)"},
        {"591", "Rejeição: Informado CSOSN para emissor que não é do Simples Nacional (CRT diferente de 1)"},
        {"685", "Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
    };
    return t.value(c, QStringLiteral("Rejeição: código %1 simulado").arg(c));
}

// This and denegado name the two outcomes that use up a number: only they get a protocol, enter
// m_notas and block a second note.
bool autorizado(const QString& c) { return c == "100" || c == "150"; }
bool denegado(const QString& c) { return c == "110" || c == "301" || c == "302"; }

// Text of the first element with this name, by plain search and without decoding entities. The
// name must be followed by '>' or a space, so "nNF" does not match <nNFIni>. A missing or unclosed
// element gives an empty string. Since the first match wins, callers must pass a fragment where
// that is the one they mean.
QString tag(const QByteArray& xml, const char* nome) {
    const QByteArray abre = QByteArray("<") + nome;
    qsizetype i = xml.indexOf(QByteArray(abre + '>'));
    if (i < 0)
        i = xml.indexOf(QByteArray(abre + ' '));
    if (i < 0)
        return {};
    // Searching for '>' from the element's start skips its attributes, and the closing tag is then
    // sought only after that point.
    const qsizetype ini = xml.indexOf('>', i) + 1;
    const qsizetype fim = xml.indexOf(QByteArray(QByteArray("</") + nome + '>'), ini);
    return fim < 0 ? QString() : QString::fromUtf8(xml.mid(ini, fim - ini)).trimmed();
}

// Escapes a value for use as XML text. Values echoed from a request go through here so that a '&'
// or '<' cannot break the answer.
QByteArray x(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

// Every text between <nome> and </nome>, in order.
QList<QByteArray> trechos(const QByteArray& xml, const char* nome) {
    // Unlike tag, this matches only an opening tag without attributes. The '>' in the pattern
    // keeps "ICMS" from also matching <ICMSTot>.
    const QByteArray abre = QByteArray("<") + nome + '>', fecha = QByteArray("</") + nome + '>';
    QList<QByteArray> r;
    for (qsizetype i = xml.indexOf(abre); i >= 0; i = xml.indexOf(abre, i + 1)) {
        const qsizetype fim = xml.indexOf(fecha, i);
        if (fim < 0)
            break;
        r << xml.mid(i + abre.size(), fim - i - abre.size());
    }
    return r;
}

// An amount with a decimal point, in cents.
qint64 centavos(const QByteArray& v) {
    // Works on the digits and not on a double, so that sums compare exactly. "12.5" splits into 12
    // and "5", which is padded to "50" and gives 1250; "12" has no second part and gives 1200.
    // Digits past the second decimal are dropped: "1.999" gives 199.
    const QList<QByteArray> partes = v.trimmed().split('.');
    const qint64 inteiro = partes.value(0).toLongLong();
    const QByteArray dec = partes.value(1).leftJustified(2, '0').left(2);
    return inteiro * 100 + dec.toLongLong();
}

// The content rules of a note that passed its schema: the rejection code, or empty.
QString regrasConteudo(const QByteArray& nfe) {
    // Relies on the note having passed its schema. The ICMS groups are checked before the totals,
    // so a note breaking both rules gets 590 or 591 and not 685.
    const QString crt = tag(nfe, "CRT");
    const bool simples = crt == "1" || crt == "4";
    for (const QByteArray& icms : trechos(nfe, "ICMS")) {
        if (simples && icms.contains("<CST>"))
            return "590";
        if (!simples && icms.contains("<CSOSN>"))
            return "591";
    }
    // Items come before the totals in a note, so the last vTotTrib is the total and the others are
    // the items'. Items of 1.10 and 2.25 need a total of 3.35 (110 + 225 = 335 cents). With a
    // single value there is nothing to compare and the rule is skipped.
    const QList<QByteArray> tributos = trechos(nfe, "vTotTrib");
    if (tributos.size() > 1) {
        qint64 itens = 0;
        for (qsizetype i = 0; i + 1 < tributos.size(); ++i)
            itens += centavos(tributos[i]);
        if (itens != centavos(tributos.last()))
            return "685";
    }
    return {};
}

// The simulated authority. Bytes reach atender, which cuts them into requests; responder saves
// each one, has processar pick the service's handler, and sends or withholds the answer according
// to the action that came back. Notes, pending lots, counters and rule uses are held in memory, so
// a new process starts with none of them. Handlers run one at a time on the event loop and share
// this state without locks.
class Simulador : public QObject {
public:
    Simulador(QString pasta, QString esquemas) : m_pasta(std::move(pasta)), m_esquemas(std::move(esquemas)) {
        // Opening a file for writing does not create its folder, so the folder must exist before
        // the first request is saved.
        QDir().mkpath(m_pasta + "/pedidos");
    }

    // Returns false when a certificate or key file cannot be opened or the socket cannot listen.
    // Port 0 lets the system choose a free port, so porta has a meaning only after this succeeded.
    bool iniciar() {
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        QFile fc(m_pasta + "/servidor.pem"), fk(m_pasta + "/servidor.key");
        if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly))
            return false;
        cfg.setLocalCertificate(QSslCertificate(&fc, QSsl::Pem));
        cfg.setPrivateKey(QSslKey(&fk, QSsl::Rsa, QSsl::Pem));
        cfg.setCaCertificates(QSslCertificate::fromPath(m_pasta + "/ca.pem"));
        cfg.setPeerVerifyMode(QSslSocket::VerifyPeer); // the taxpayer's certificate is required
        cfg.setProtocol(QSsl::TlsV1_2OrLater);
        m_servidor.setSslConfiguration(cfg);
        // QSslServer queues a socket once its TLS handshake is done. The loop empties the queue,
        // as several may be waiting, and the sockets it holds are QSslSocket objects, which is
        // what makes the downcast valid.
        QObject::connect(&m_servidor, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = m_servidor.nextPendingConnection())
                atender(static_cast<QSslSocket*>(s));
        });
        return m_servidor.listen(QHostAddress::LocalHost, 0);
    }
    quint16 porta() const { return m_servidor.serverPort(); }

private:
    void atender(QSslSocket* s) {
        // Each connection has its own buffer, kept alive by the lambda that captures it. A request
        // may arrive over several readyRead signals, so leftover bytes must survive from one call
        // to the next.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QSslSocket::readyRead, this, [this, s, buffer] {
            buffer->append(s->readAll());
            // Every whole request in the buffer, in order: the connection is kept between them.
            for (;;) {
                // A return inside this loop leaves the incomplete request in the buffer, and the
                // next readyRead tries again from its beginning.
                const qsizetype fimCab = buffer->indexOf("\r\n\r\n");
                if (fimCab < 0)
                    return;
                const QByteArray cab = buffer->left(fimCab);
                // Without a Content-Length header the body counts as empty. Splitting on '\n'
                // leaves a '\r' at the end of each line, which trimmed removes before the
                // conversion; 15 is the length of "content-length:".
                qsizetype tamanho = 0;
                for (const QByteArray& linha : cab.split('\n'))
                    if (linha.toLower().startsWith("content-length:"))
                        tamanho = linha.mid(15).trimmed().toLongLong();
                // The 4 is the blank line that ends the headers. With 200 bytes of headers and a
                // body of 1000, the request is whole at 1204 bytes.
                if (buffer->size() - fimCab - 4 < tamanho)
                    return;
                const QByteArray corpo = buffer->mid(fimCab + 4, tamanho);
                // The path is the second word of the request line, as in "POST
                // /hom/NFeAutorizacao4 HTTP/1.1".
                const QList<QByteArray> primeira = cab.left(cab.indexOf('\r')).split(' ');
                const QString caminho = primeira.size() > 1 ? QString::fromLatin1(primeira[1]) : QString();
                // The request leaves the buffer before it is answered, so the next turn of the
                // loop starts at the following one. Anything beyond this body stays.
                buffer->remove(0, fimCab + 4 + tamanho);
                // Disconnecting only this receiver stops further reading on the socket. The
                // deleteLater connection has the socket itself as receiver, so it stays and still
                // frees it when the peer goes away.
                if (!responder(s, caminho, cab, corpo)) {
                    s->disconnect(this);
                    return;
                }
            }
        });
    }

    // False when the connection is over (closed, or left without an answer).
    bool responder(QSslSocket* s, const QString& caminho, const QByteArray& cab, const QByteArray& corpo) {
        // A part missing from the path becomes an empty string through value(), and such a request
        // ends in the 400 or 404 answers below.
        const QStringList partes = caminho.split('/', Qt::SkipEmptyParts);
        const QString amb = partes.value(0);
        const QString servico = partes.value(1);
        // One counter serves both environments and all services, so the file names sort in order
        // of arrival, as in 0001-hom-NFeStatusServico4.xml. The body is written before any check,
        // so refused requests are kept too.
        QFile f(QStringLiteral("%1/pedidos/%2-%3-%4.xml")
                    .arg(m_pasta)
                    .arg(++m_contador, 4, 10, QLatin1Char('0'))
                    .arg(amb, servico));
        if (f.open(QIODevice::WriteOnly))
            f.write(corpo);
        f.close();

        const QString tpAmb = amb == "prod" ? "1" : "2";
        QString acao;
        QByteArray resposta;
        const bool soap12 = cab.toLower().contains("content-type: application/soap+xml");
        const QByteArray dados = conteudo(corpo);
        const bool manter = !cab.toLower().contains("connection: close");
        // Refused here, a request never reaches forcado and so uses up no rule.
        if (!soap12 || dados.isEmpty() || (amb != "hom" && amb != "prod")) {
            enviarHttp(s, 400, "pedido SOAP 1.2 inválido", false);
            return false;
        }
        // The handler also fills acao with the rule that matched. Known services return a
        // non-empty answer in every case, even one that will not be sent, so an empty one can only
        // mean an unknown service.
        resposta = processar(servico, tpAmb, dados, acao);
        if (resposta.isEmpty()) {
            enviarHttp(s, 404, "serviço desconhecido", false);
            return false;
        }
        // Both leave the connection open and silent, and false stops further reading on it. They
        // differ in what autorizacao did: under "atraso" the note was decided and kept, under
        // "perdida" it was not.
        if (acao == "atraso" || acao == "perdida")
            return false; // the answer never comes
        // The handler has already run, so its effects stay. A note authorised under "queda" gets
        // 204 when the client sends it again.
        if (acao == "queda") {
            s->abort();
            return false;
        }
        const QByteArray env = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                               "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
                               servico.toLatin1() + "\">" + resposta + "</nfeResultMsg></soap:Body></soap:Envelope>";
        if (acao == "segura") {
            // The timer is a child of the socket, so it dies with it if the client gives up
            // waiting. The decision was taken before the wait; only the answer is held. The file
            // is looked for every 10 ms, and if it is there from the start the answer leaves at
            // the first tick.
            auto* espera = new QTimer(s);
            QObject::connect(espera, &QTimer::timeout, s, [this, s, espera, env, manter] {
                if (!QFile::exists(m_pasta + "/libera"))
                    return;
                espera->stop();
                enviarHttp(s, 200, env, manter);
            });
            espera->start(10);
            return manter;
        }
        enviarHttp(s, 200, env, manter);
        return manter;
    }

    // Content-Length tells the client where the answer ends, which it needs when the connection
    // stays open. disconnectFromHost waits for the written bytes to go out before closing, unlike
    // the abort used for "queda".
    static void enviarHttp(QSslSocket* s, int codigo, const QByteArray& corpo, bool manter) {
        s->write("HTTP/1.1 " + QByteArray::number(codigo) + (codigo == 200 ? " OK" : " Erro") +
                 "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(corpo.size()) + (manter ? "\r\nConnection: keep-alive" : "\r\nConnection: close") +
                 "\r\n\r\n" + corpo);
        if (!manter)
            s->disconnectFromHost();
    }

    // Takes what lies inside nfeDadosMsg without reparsing it, so the signed bytes are not
    // altered. An opening tag that is missing gives -1 and one without '>' gives -1 + 1 = 0; both
    // fail the test ini <= 0. A missing closing tag makes fim less than ini. Each case returns an
    // empty array, which responder answers with 400.
    static QByteArray conteudo(const QByteArray& corpo) {
        const qsizetype i = corpo.indexOf("<nfeDadosMsg");
        const qsizetype ini = i < 0 ? -1 : corpo.indexOf('>', i) + 1;
        const qsizetype fim = corpo.lastIndexOf("</nfeDadosMsg>");
        return ini <= 0 || fim < ini ? QByteArray() : corpo.mid(ini, fim - ini);
    }

    // The order of the file is kept, since forcado takes the first rule that fits. A missing file
    // simply means no rules.
    QList<Regra> regras() const {
        QList<Regra> r;
        QFile f(m_pasta + "/forcados.txt");
        if (!f.open(QIODevice::ReadOnly))
            return r;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            // simplified turns tabs and runs of spaces into one space and drops a trailing '\r'.
            // "NFeAutorizacao4 12 301 2 # Texto" gives the number 12, the action 301, two uses and
            // the reason "Texto". Without a marker, left(-1) keeps the whole line.
            const QString texto = QString::fromUtf8(linha).simplified();
            const qsizetype marca = texto.indexOf(QStringLiteral(" # "));
            const QStringList c = texto.left(marca).split(' ', Qt::SkipEmptyParts);
            const QString motivoForcado = marca < 0 ? QString() : texto.mid(marca + 3);
            // Lines with another number of fields, blank ones included, are ignored. A fourth
            // field that is not a number converts to 0, which makes the rule serve no request.
            if (c.size() == 3 || c.size() == 4)
                r.append({c[0], c[1], c[2], motivoForcado, c.size() == 4 ? c[3].toInt() : -1, texto});
        }
        return r;
    }

    // Finds the action for a request and counts the use at once. Handlers call it before
    // validating, so a request later rejected for its schema or signature still spends one use. It
    // must run exactly once per request, and before decideNota, which reads the reason it leaves
    // behind.
    QString forcado(const QString& servico, const QString& numero) {
        // Drops leading zeros so that a number cut from a key matches a rule: "000000012" becomes
        // "12". An empty number stays empty and matches only "*".
        const QString n = numero.isEmpty() ? QString() : QString::number(numero.toLongLong());
        // Cleared first, so that the reason of an earlier request cannot show up in this one.
        m_motivoForcado.clear();
        for (const Regra& r : regras())
            if ((r.servico == "*" || r.servico == servico) && (r.numero == "*" || r.numero == n)) {
                // A spent rule is passed over, not treated as an end, so rules can be chained.
                // With "NFeAutorizacao4 5 103 1" above "NFeAutorizacao4 5 301", the first request
                // gets 103 and the later ones 301.
                if (r.vezes >= 0 && m_usos[r.linha] >= r.vezes)
                    continue;
                ++m_usos[r.linha];
                m_motivoForcado = r.motivo;
                QFile servidas(m_pasta + "/forcadas.txt");
                if (servidas.open(QIODevice::Append))
                    servidas.write((servico + ' ' + n + ' ' + r.acao + '\n').toUtf8());
                return r.acao;
            }
        return {};
    }

    bool validaEsquema(const QString& xsd, const QByteArray& dados) {
        // The reference points into the map, so the reset below fills the cache. A schema that
        // fails to load leaves a null entry: the request counts as invalid and the next one tries
        // to load it again.
        auto& esquema = m_cacheEsquemas[xsd];
        if (!esquema) {
            const QByteArray caminho = (m_esquemas + "/" + xsd).toLocal8Bit();
            xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.constData());
            esquema.reset(xmlSchemaParse(p), xmlSchemaFree);
            xmlSchemaFreeParserCtxt(p);
            if (!esquema)
                return false;
        }
        // Whitespace-only nodes are dropped for this check, and the parser is kept off the
        // network.
        xmlDocPtr doc = xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "pedido.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (!doc)
            return false;
        xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(esquema.get());
        // Zero means valid. A positive result is a validation error and a negative one an internal
        // failure; both count as invalid.
        const bool ok = xmlSchemaValidateDoc(v, doc) == 0;
        xmlSchemaFreeValidCtxt(v);
        xmlFreeDoc(doc);
        return ok;
    }

    // The keys manager trusting ca.pem; null when the library cannot start.
    xmlSecKeysMngrPtr gerenciador() {
        if (m_iniciouXmlSec)
            return m_chaves;
        // Set before the attempt, so initialisation is tried once per process. After a failure
        // m_chaves stays null and every later call falls back to the external tool. After a
        // success ca.pem is not read again.
        m_iniciouXmlSec = true;
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            return nullptr;
        xmlSecKeysMngrPtr m = xmlSecKeysMngrCreate();
        const QByteArray ca = (m_pasta + "/ca.pem").toLocal8Bit();
        if (!m || xmlSecCryptoAppDefaultKeysMngrInit(m) < 0 ||
            xmlSecCryptoAppKeysMngrCertLoad(m, ca.constData(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0) {
            if (m)
                xmlSecKeysMngrDestroy(m);
            return nullptr;
        }
        m_chaves = m;
        return m_chaves;
    }

    // The Id attributes the signatures point at, as --id-attr:Id does.
    static void marcaIds(xmlDocPtr doc, xmlNodePtr n) {
        // Nothing has declared Id as an ID attribute in these documents, so a signature's "#..."
        // reference would find no target until it is registered. The loop walks siblings and the
        // recursion walks children.
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            const char* nome = reinterpret_cast<const char*>(n->name);
            if (!std::strcmp(nome, "infNFe") || !std::strcmp(nome, "infInut") || !std::strcmp(nome, "infEvento"))
                if (xmlAttrPtr a = xmlHasProp(n, reinterpret_cast<const xmlChar*>("Id"))) {
                    xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
                    // An ID value may be registered only once per document, so one already known
                    // is left alone. The string is a copy made by libxml2 and is freed in either
                    // case.
                    if (v && !xmlGetID(doc, v))
                        xmlAddID(nullptr, doc, v, a);
                    xmlFree(v);
                }
            marcaIds(doc, n->children);
        }
    }

    bool validaAssinatura(const QByteArray& dados) {
        xmlSecKeysMngrPtr chaves = gerenciador();
        if (!chaves)
            return validaAssinaturaFerramenta(dados);
        // Parsed without XML_PARSE_NOBLANKS, unlike in validaEsquema: whitespace is part of what
        // the digest covers, and dropping it would make a good signature fail.
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
            xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "assinado.xml", nullptr, XML_PARSE_NONET),
            xmlFreeDoc);
        if (!doc)
            return false;
        // The IDs must be registered before verification, which resolves the references through
        // them.
        marcaIds(doc.get(), xmlDocGetRootElement(doc.get()));
        xmlNodePtr assinatura = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
        if (!assinatura)
            return false;
        std::unique_ptr<xmlSecDSigCtx, void (*)(xmlSecDSigCtxPtr)> ctx(xmlSecDSigCtxCreate(chaves), xmlSecDSigCtxDestroy);
        // Both tests are needed: a return of 0 says only that the verification ran, while status
        // says whether the signature matched.
        return ctx && xmlSecDSigCtxVerify(ctx.get(), assinatura) == 0 && ctx->status == xmlSecDSigStatusSucceeded;
    }

    // The same check through the xmlsec1 program, used when gerenciador returns null. The
    // temporary file is removed when the object goes out of scope.
    bool validaAssinaturaFerramenta(const QByteArray& dados) const {
        QTemporaryFile t(m_pasta + "/assinado-XXXXXX.xml");
        if (!t.open())
            return false;
        t.write(dados);
        // The tool is another process and sees only what has left our buffer, so the flush must
        // come before it starts.
        t.flush();
        QProcess p;
        const QString ns = "http://www.portalfiscal.inf.br/nfe:";
        p.start("xmlsec1", {"--verify", "--trusted-pem", m_pasta + "/ca.pem", "--id-attr:Id", ns + "infNFe",
                            "--id-attr:Id", ns + "infInut", "--id-attr:Id", ns + "infEvento", t.fileName()});
        // Blocks the event loop for up to 30 seconds. A tool that is not installed, crashes or
        // runs out of time counts as an invalid signature.
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Always written with the offset -03:00, whatever the time zone of the machine running the
    // tests.
    QString agora() const { return QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate); }
    // Ten fixed digits and a five-digit counter, 15 in all; the first is 135240000000001. Notes,
    // voidings and events draw from the same counter, so no two of them share a number.
    QString protocolo() { return QStringLiteral("1352400000%1").arg(++m_protocolos, 5, 10, QLatin1Char('0')); }

    QByteArray processar(const QString& servico, const QString& tpAmb, const QByteArray& dados, QString& acao) {
        if (servico == "NFeStatusServico4")
            return status(tpAmb, dados, acao);
        if (servico == "NFeAutorizacao4")
            return autorizacao(tpAmb, dados, acao);
        if (servico == "NFeRetAutorizacao4")
            return retAutorizacao(tpAmb, dados, acao);
        if (servico == "NFeConsultaProtocolo4")
            return consulta(tpAmb, dados, acao);
        if (servico == "NFeInutilizacao4")
            return inutilizacao(tpAmb, dados, acao);
        if (servico == "NFeRecepcaoEvento4")
            return evento(tpAmb, dados, acao);
        return {};
    }

    QByteArray cabecalho(const QString& tpAmb, const QString& cStat, const QString& xMotivo) const {
        return "<tpAmb>" + tpAmb.toLatin1() + "</tpAmb><verAplic>SIMUL-1.0</verAplic><cStat>" + cStat.toLatin1() +
               "</cStat><xMotivo>" + x(xMotivo) + "</xMotivo>";
    }

    QByteArray status(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        // The "*" passed as number turns into 0 inside forcado, so a rule for this service needs
        // the number "*" or "0".
        acao = forcado("NFeStatusServico4", "*");
        QString c = validaEsquema("consStatServ_v4.00.xsd", dados) ? "107" : "215";
        // A forced code replaces only the answer to a request that is otherwise good. The test on
        // the first character tells codes from word actions such as "atraso", which leave the 107
        // in place.
        if (c == "107" && tag(dados, "tpAmb") != tpAmb)
            c = "252";
        else if (c == "107" && !acao.isEmpty() && acao[0].isDigit())
            c = acao;
        return "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
               cabecalho(tpAmb, c, motivo(c)) + "<cUF>" + x(tag(dados, "cUF")) + "</cUF><dhRecbto>" + x(agora()) +
               "</dhRecbto></retConsStatServ>";
    }

    // Decides one note: the protNFe group the authority gives it.
    QByteArray decideNota(const QString& tpAmb, const QByteArray& nfe, const QString& forcadoCodigo) {
        // The key is taken from the Id attribute: 7 is the length of Id="NFe and the 44 digits
        // follow it.
        const qsizetype p = nfe.indexOf("Id=\"NFe");
        const QString chave = p < 0 ? QString() : QString::fromLatin1(nfe.mid(p + 7, 44));
        Nota n;
        n.chave = chave;
        // Fixed positions in the key: the CNPJ takes 14 digits from 6, the series 3 from 22 and
        // the number 9 from 25. Going through a number strips the zeros, so series "001" is kept
        // as "1", the form inutilizacao compares with.
        n.cnpj = chave.mid(6, 14);
        n.serie = QString::number(chave.mid(22, 3).toInt());
        n.nNF = QString::number(chave.mid(25, 9).toLongLong());
        n.digVal = tag(nfe, "DigestValue");
        QString c;
        QString texto;
        // The order settles which code wins: environment, same key, same number under another key,
        // content rules, and only then the forced code. A rule asking for 100 therefore cannot get
        // a duplicate or inconsistent note authorised.
        if (tag(nfe, "tpAmb") != tpAmb) {
            c = "252";
        } else if (m_notas.count(chave) && (autorizado(m_notas[chave].cStat) || denegado(m_notas[chave].cStat))) {
            c = "204";
            texto = motivo(c) + " [nProt:" + m_notas[chave].nProt + "]";
        } else {
            for (const auto& [k, outra] : m_notas)
                if (k != chave && outra.cnpj == n.cnpj && outra.serie == n.serie && outra.nNF == n.nNF &&
                    (autorizado(outra.cStat) || denegado(outra.cStat))) {
                    c = "539";
                    texto = motivo(c) + " [chNFe:" + k + "]";
                }
            if (c.isEmpty())
                c = regrasConteudo(nfe);
            // A word action is no code, so the note is authorised as usual and the action only
            // affects how the answer is sent or altered.
            if (c.isEmpty())
                c = !forcadoCodigo.isEmpty() && forcadoCodigo[0].isDigit() ? forcadoCodigo : "100";
        }
        // The duplicates found above already carry the earlier protocol or key in their text, and
        // that text wins over a forced reason.
        if (texto.isEmpty())
            texto = m_motivoForcado.isEmpty() ? motivo(c) : m_motivoForcado;
        QString nProt;
        // A rejected note leaves no trace, so the same key can be sent again once corrected. An
        // authorised or denied one is stored, and the next attempt with its key gets 204.
        if (autorizado(c) || denegado(c)) {
            nProt = protocolo();
            n.nProt = nProt;
            n.cStat = c;
            m_notas[chave] = n;
            QFile notas(m_pasta + "/notas.txt");
            if (notas.open(QIODevice::Append))
                notas.write((chave + ' ' + c + '\n').toLatin1());
        }
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb.toLatin1() +
               "</tpAmb><verAplic>SIMUL-1.0</verAplic><chNFe>" + x(chave) + "</chNFe><dhRecbto>" + x(agora()) +
               "</dhRecbto>" + (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt.toLatin1() + "</nProt>") +
               (n.digVal.isEmpty() ? QByteArray() : "<digVal>" + x(n.digVal) + "</digVal>") + "<cStat>" +
               c.toLatin1() + "</cStat><xMotivo>" + x(texto) + "</xMotivo></infProt></protNFe>";
    }

    // The code given here is that of the lot. The result of the note itself, when there is one,
    // travels in resto as its protNFe group.
    QByteArray retEnvi(const QString& tpAmb, const QString& cUF, const QString& c, const QByteArray& resto) {
        return "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
               cabecalho(tpAmb, c, motivo(c)) + "<cUF>" + x(cUF) + "</cUF><dhRecbto>" + x(agora()) + "</dhRecbto>" +
               resto + "</retEnviNFe>";
    }

    QByteArray autorizacao(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        const QString nNF = tag(dados, "nNF");
        const QString cUF = tag(dados, "cUF");
        // Asked before the checks, so responder learns of "queda" or "atraso" even when the lot is
        // rejected.
        acao = forcado("NFeAutorizacao4", nNF);
        if (!validaEsquema("enviNFe_v4.00.xsd", dados))
            return retEnvi(tpAmb, cUF, "225", {});
        if (!validaAssinatura(dados))
            return retEnvi(tpAmb, cUF, "297", {});
        // Cuts the note out of the lot, including its closing tag, whose length is the 6. Only the
        // first note is taken.
        const qsizetype i = dados.indexOf("<NFe");
        const QByteArray nfe = dados.mid(i, dados.indexOf("</NFe>") + 6 - i);
        // This answer is not sent: responder stays silent on "perdida". It is non-empty only so
        // that it is not taken for an unknown service.
        if (acao == "perdida")
            return retEnvi(tpAmb, cUF, "108", {});
        // The asynchronous path: the note is put aside undecided under a 15-digit receipt number
        // ("35" and 13 digits), and retAutorizacao decides it when the client asks for that
        // receipt.
        if (acao == "103") {
            const QString nRec = QStringLiteral("35%1").arg(++m_recibos, 13, 10, QLatin1Char('0'));
            m_lotes[nRec] = nfe;
            return retEnvi(tpAmb, cUF, "103",
                           "<infRec><nRec>" + nRec.toLatin1() + "</nRec><tMed>1</tMed></infRec>");
        }
        QByteArray prot = decideNota(tpAmb, nfe, acao);
        // Only the answer changes. The note was stored under its real key, so a later query for
        // that key finds it.
        if (acao == "outrachave")
            prot = trocaChave(prot);
        return retEnvi(tpAmb, cUF, "104", prot);
    }

    // Changes the last digit of the first key: 7 is the length of <chNFe> and 43 the index of the
    // last of 44 digits. A '1' becomes '2' and anything else becomes '1', so the result always
    // differs.
    static QByteArray trocaChave(QByteArray xml) {
        const qsizetype i = xml.indexOf("<chNFe>");
        if (i >= 0)
            xml[i + 7 + 43] = xml[i + 7 + 43] == '1' ? '2' : '1';
        return xml;
    }

    QByteArray retAutorizacao(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        const QString nRec = tag(dados, "nRec");
        const QByteArray nfe = m_lotes.value(nRec);
        // The query carries only the receipt, so the number to match comes from the stored note.
        // With an unknown receipt it is empty and only rules for "*" apply.
        acao = forcado("NFeRetAutorizacao4", nfe.isEmpty() ? QString() : tag(nfe, "nNF"));
        auto ret = [&](const QString& c, const QByteArray& prot) -> QByteArray {
            return "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>" +
                   tpAmb.toLatin1() + "</tpAmb><verAplic>SIMUL-1.0</verAplic><nRec>" + x(nRec) + "</nRec><cStat>" +
                   c.toLatin1() + "</cStat><xMotivo>" + x(motivo(c)) + "</xMotivo><cUF>35</cUF><dhRecbto>" +
                   x(agora()) + "</dhRecbto>" + prot + "</retConsReciNFe>";
        };
        if (!validaEsquema("consReciNFe_v4.00.xsd", dados))
            return ret("215", {});
        if (nfe.isEmpty())
            return ret("106", {});
        // The lot stays in place, so the client can ask again and get a decision once the rule no
        // longer applies.
        if (acao == "105")
            return ret("105", {});
        // A receipt is decided once; asking for it again gives 106. nfe is a copy, so it survives
        // the removal.
        m_lotes.remove(nRec);
        return ret("104", decideNota(tpAmb, nfe, acao));
    }

    QByteArray consulta(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        QString chave = tag(dados, "chNFe");
        acao = forcado("NFeConsultaProtocolo4", chave.mid(25, 9));
        QString c;
        QByteArray prot;
        if (!validaEsquema("consSitNFe_v4.00.xsd", dados)) {
            c = "215";
        } else if (tag(dados, "tpAmb") != tpAmb) {
            c = "252";
        } else if (!acao.isEmpty() && acao[0].isDigit()) {
            c = acao;
        } else if (m_notas.count(chave) && (autorizado(m_notas[chave].cStat) || denegado(m_notas[chave].cStat))) {
            const Nota& n = m_notas[chave];
            // A cancelled note answers 101 at the top, while its protNFe group still shows the
            // code and protocol of the original decision.
            c = n.cancelada ? "101" : n.cStat;
            prot = "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb.toLatin1() +
                   "</tpAmb><verAplic>SIMUL-1.0</verAplic><chNFe>" + x(chave) + "</chNFe><dhRecbto>" + x(agora()) +
                   "</dhRecbto><nProt>" + x(n.nProt) + "</nProt>" +
                   (n.digVal.isEmpty() ? QByteArray() : "<digVal>" + x(n.digVal) + "</digVal>") + "<cStat>" +
                   n.cStat.toLatin1() + "</cStat><xMotivo>" + x(motivo(n.cStat)) + "</xMotivo></infProt></protNFe>";
        } else {
            c = "217";
        }
        // trocaChave looks for the opening tag, so one is put in front for the call and its 7
        // characters are cut off again.
        if (acao == "outrachave")
            chave = QString::fromLatin1(trocaChave("<chNFe>" + chave.toLatin1()).mid(7));
        return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
               cabecalho(tpAmb, c, motivo(c)) + "<cUF>" + x(chave.left(2)) + "</cUF><dhRecbto>" + x(agora()) +
               "</dhRecbto><chNFe>" + x(chave) + "</chNFe>" + prot + "</retConsSitNFe>";
    }

    QByteArray inutilizacao(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        const QString ini = tag(dados, "nNFIni"), fim = tag(dados, "nNFFin"), serie = tag(dados, "serie");
        const QString cnpj = tag(dados, "CNPJ");
        acao = forcado("NFeInutilizacao4", ini);
        QString c;
        if (!validaEsquema("inutNFe_v4.00.xsd", dados))
            c = "215";
        else if (!validaAssinatura(dados))
            c = "297";
        else if (tag(dados, "tpAmb") != tpAmb)
            c = "252";
        else if (!acao.isEmpty() && acao[0].isDigit())
            c = acao;
        else {
            c = "102";
            // One used number inside the range is enough to refuse it: voiding 10 to 20 gives 241
            // when note 15 of the same CNPJ and series was authorised or denied. Numbers are
            // compared as integers because as text "9" would sort after "10".
            for (const auto& [k, n] : m_notas)
                if (n.cnpj == cnpj && n.serie == serie && n.nNF.toLongLong() >= ini.toLongLong() &&
                    n.nNF.toLongLong() <= fim.toLongLong())
                    c = "241";
        }
        // With "outrafaixa" only the echoed end moves, so a request for 10 to 20 is answered as 10
        // to 21.
        const QString fimResposta = acao == "outrafaixa" ? QString::number(fim.toLongLong() + 1) : fim;
        return "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut>" +
               cabecalho(tpAmb, c, motivo(c)) + "<cUF>" + x(tag(dados, "cUF")) + "</cUF><ano>" +
               x(tag(dados, "ano")) + "</ano><CNPJ>" + x(cnpj) + "</CNPJ><mod>65</mod><serie>" + x(serie) +
               "</serie><nNFIni>" + x(ini) + "</nNFIni><nNFFin>" + x(fimResposta) + "</nNFFin><dhRecbto>" +
               x(agora()) + "</dhRecbto>" + (c == "102" ? "<nProt>" + protocolo().toLatin1() + "</nProt>" : QByteArray()) +
               "</infInut></retInutNFe>";
    }

    QByteArray evento(const QString& tpAmb, const QByteArray& dados, QString& acao) {
        QString chave = tag(dados, "chNFe");
        acao = forcado("NFeRecepcaoEvento4", chave.mid(25, 9));
        QString c;
        if (!validaEsquema("envEventoCancNFe_v1.00.xsd", dados))
            c = "215";
        else if (!validaAssinatura(dados))
            c = "297";
        else if (tag(dados, "tpAmb") != tpAmb)
            c = "252";
        else if (!acao.isEmpty() && acao[0].isDigit())
            c = acao;
        else if (!m_notas.count(chave) || !autorizado(m_notas[chave].cStat))
            c = "217";
        else if (m_notas[chave].cancelada)
            c = "573";
        else
            c = "135";
        // Covers forced codes as well, which skip the lookup above. The count test keeps
        // operator[] from creating an empty note for a key that was never decided.
        if ((c == "135" || c == "155") && m_notas.count(chave))
            m_notas[chave].cancelada = true;
        QString tipo = tag(dados, "tpEvento");
        // The changes for "outroevento" and "outrachave" come after the cancellation was recorded,
        // so they touch only the answer.
        if (acao == "outroevento")
            tipo = "110112";
        if (acao == "outrachave")
            chave = QString::fromLatin1(trocaChave("<chNFe>" + chave.toLatin1()).mid(7));
        const bool registrado = c == "135" || c == "155";
        const QString dh = QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString("yyyy-MM-ddTHH:mm:ss") + "-03:00";
        // The answer has two levels: the lot gets 128 in every case, even when the request failed
        // its checks, and the outcome is the cStat inside infEvento. A client must read the inner
        // one.
        return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>" +
               x(tag(dados, "idLote")) + "</idLote>" + cabecalho(tpAmb, "128", motivo("128")) + "<cOrgao>" +
               x(tag(dados, "cOrgao")) + "</cOrgao><retEvento versao=\"1.00\"><infEvento><tpAmb>" + tpAmb.toLatin1() +
               "</tpAmb><verAplic>SIMUL-1.0</verAplic><cOrgao>" + x(tag(dados, "cOrgao")) + "</cOrgao><cStat>" +
               c.toLatin1() + "</cStat><xMotivo>" + x(motivo(c)) + "</xMotivo><chNFe>" + x(chave) +
               "</chNFe><tpEvento>" + x(tipo) + "</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>" +
               x(tag(dados, "nSeqEvento")) + "</nSeqEvento><dhRegEvento>" + x(dh) + "</dhRegEvento>" +
               (registrado ? "<nProt>" + protocolo().toLatin1() + "</nProt>" : QByteArray()) +
               "</infEvento></retEvento></retEnvEvento>";
    }

    QString m_pasta, m_esquemas;
    QSslServer m_servidor;
    int m_contador = 0, m_protocolos = 0, m_recibos = 0;
    // Keyed by file name, so each schema is parsed once. The shared_ptr carries xmlSchemaFree as
    // its deleter.
    std::map<QString, std::shared_ptr<xmlSchema>> m_cacheEsquemas;
    std::map<QString, Nota> m_notas;
    // Notes waiting for their receipt to be asked for, keyed by receipt number; they are not yet
    // in m_notas.
    QHash<QString, QByteArray> m_lotes;
    QHash<QString, int> m_usos;
    QString m_motivoForcado; // of the rule the last forced answer came from
    // Says that initialisation was attempted, not that it worked. A null m_chaves after that means
    // the external tool is in use.
    bool m_iniciouXmlSec = false;
    xmlSecKeysMngrPtr m_chaves = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // For a missing option indexOf gives -1, and -1 + 1 = 0 picks the program's own name. That is
    // why the check below looks at indexOf and not for an empty value.
    const QString pasta = args.value(args.indexOf("--pasta") + 1);
    const QString esquemas = args.value(args.indexOf("--esquemas") + 1);
    if (args.indexOf("--pasta") < 0 || args.indexOf("--esquemas") < 0) {
        std::fprintf(stderr, "uso: simulador_sefaz --pasta DIR --esquemas DIR\n");
        return 2;
    }
    Simulador sim(pasta, esquemas);
    if (!sim.iniciar()) {
        std::fprintf(stderr, "simulador_sefaz: não foi possível escutar (certificados em %s?)\n",
                     pasta.toLocal8Bit().constData());
        return 1;
    }
    std::printf("PORTA %u\n", static_cast<unsigned>(sim.porta()));
    // Standard output is buffered when it is a pipe, so without the flush a parent waiting for the
    // port would not see the line.
    std::fflush(stdout);
    // The parent closing our standard input (or dying) ends the simulator.
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char b[256];
        // Zero is end of input and a negative result an error; both end the event loop. Any bytes
        // that do arrive are read and dropped, or the notifier would keep firing for them.
        if (read(STDIN_FILENO, b, sizeof b) <= 0)
            app.quit();
    });
    return app.exec();
}
