// The signature of a note (the template by xmlsec1, the canonical form written here or by libxml2,
// RSA-SHA1 by OpenSSL), its QR group, and the validation against the official schema package.

#include "nfce/CatalogoNFCe.h"
#include "nfce/CertificadoPkcs12.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/QrCodeNFCe.h"

#include <QFile>
#include <QFileInfo>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace lumivo {

namespace {

// Changes only the pointer type, with no copy and no conversion: the text must be UTF-8 and
// outlive the libxml2 call that reads it.
const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }
// A null pointer, as libxml2 returns for an absent attribute, becomes an empty QString, so callers
// test only for empty text.
QString Q(const xmlChar* texto) { return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString(); }

// Owns the whole tree. Each raw xmlNode pointer taken from it, the signature included, is valid
// only while the Doc lives.
struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;
// For the strings xmlGetProp and xmlNodeGetContent allocate, which the caller must release with
// xmlFree.
struct LiberaTexto {
    void operator()(xmlChar* t) const { xmlFree(t); }
};

// Builds the exception without throwing it; callers write the throw themselves.
ErroComponenteNFCe erro(const QString& texto) { return ErroComponenteNFCe(texto); }

// xmlsec starts once per process. No line feeds in the templates it builds: the authority refuses
// white space between tags. (The base64 values are written here, on one line.)
void iniciaXmlSec() {
    static std::once_flag feito;
    // If the start-up throws, call_once leaves the flag unset, so the next signing tries again
    // instead of running on a half-started library.
    std::call_once(feito, [] {
        xmlInitParser();
        xmlSecSetDefaultLineFeed(X(""));
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 ||
            xmlSecCryptoInit() < 0)
            throw erro(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML."));
    });
}

// First direct child element with that local name; its namespace is not compared. A null parent
// gives null, so lookups can be chained without a test at each step.
xmlNode* filho(xmlNode* pai, const char* nome) {
    for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(nome)))
            return n;
    return nullptr;
}

// Descends one child per name: {"ide", "tpAmb"} reads tpAmb inside ide inside `pai`. A missing
// step leaves null, which filho passes on to the end, so an absent element and an empty one both
// give empty text.
QString textoDoNo(xmlNode* pai, std::initializer_list<const char*> caminho) {
    xmlNode* n = pai;
    for (const char* nome : caminho)
        n = filho(n, nome);
    if (!n)
        return {};
    std::unique_ptr<xmlChar, LiberaTexto> t(xmlNodeGetContent(n));
    return Q(t.get());
}

// The same-document reference's node set, told by walking up the parents: a subtree (the
// referenced group) without the signature, as the enveloped-signature transform leaves it.
// xmlsec's node set searched a list for every node it wrote, a third of a note's time.
struct Subarvore {
    xmlNode* raiz;
    xmlNode* fora; // the signature, never inside the set
};

// The visibility callback xmlC14NExecute calls per node: 1 writes it, 0 leaves it out. The walk
// goes up until it meets one of the two marks; reaching the top of the document means the node
// lies outside the subtree. Attributes work the same way, since their parent is their element.
int visivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
    const auto* sub = static_cast<const Subarvore*>(dados);
    // A namespace node has no parent of its own: it stands for its element's declaration.
    xmlNode* n = no && no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; n; n = n->parent) {
        // Tested before `raiz`: a signature inside the group also has the group above it and must
        // still be left out. With a null `fora` this never matches.
        if (n == sub->fora)
            return 0;
        if (n == sub->raiz)
            return 1;
    }
    return 0;
}

// Inclusive canonical XML 1.0 of a subtree of the shape this program writes and signs, written
// in one walk: elements and text alone, every element in the one default namespace in scope at
// the top and declared nowhere below it, attributes unqualified, no qualified attribute above it.
// libxml2's general walk (two lists per element for the namespace and attribute axes) took a
// tenth of a note's time. Any other shape is refused, and libxml2 writes that one.
class CanonicoSimples {
public:
    explicit CanonicoSimples(xmlNode* fora) : m_fora(fora) {}

    // False means the shape was refused, perhaps halfway through, and m_texto may then hold a
    // partial text that must not be used. The text accumulates, so an object serves one subtree
    // only.
    bool escreve(xmlNode* raiz) {
        m_texto.reserve(16 * 1024);
        xmlNs* padrao = nullptr; // the nearest default namespace declaration
        // Climbs from the subtree's top to the document's root, so the first default declaration
        // met is the one in scope. For SignedInfo that is the one on Signature, not the note's
        // further up.
        for (xmlNode* n = raiz; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
            for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
                // Inclusive canonical form also writes the prefixed namespaces inherited from
                // ancestors, which this writer cannot do.
                if (ns->prefix)
                    return false;
                if (!padrao)
                    padrao = ns;
            }
            // Canonical XML 1.0 copies inherited xml: attributes onto the subtree's top, so a
            // qualified attribute on an ancestor refuses the shape. The top's own attributes are
            // checked in elemento.
            if (n != raiz)
                for (xmlAttr* a = n->properties; a; a = a->next)
                    if (a->ns)
                        return false;
        }
        // elemento writes the namespace address without escaping it, hence the refusal of an
        // address with a character that might need it.
        if (!padrao || raiz->ns != padrao || !padrao->href || !*padrao->href ||
            std::strpbrk(reinterpret_cast<const char*>(padrao->href), "&<>\"'\t\n\r"))
            return false;
        m_ns = padrao;
        return elemento(raiz, true);
    }
    QByteArray texto() const { return m_texto; }

private:
    // Writes one element and recurses into its children; a false at any depth stops the whole
    // walk. Namespaces are compared by pointer, so an element bound to another declaration is
    // refused even when the address is the same.
    bool elemento(xmlNode* e, bool raiz) {
        if (e->ns != m_ns || (!raiz && e->nsDef))
            return false;
        m_texto += '<';
        m_texto += reinterpret_cast<const char*>(e->name);
        // The declaration goes on the top element alone, ahead of its attributes: canonical form
        // does not repeat below what an ancestor already wrote.
        if (raiz) {
            m_texto += " xmlns=\"";
            m_texto += reinterpret_cast<const char*>(m_ns->href);
            m_texto += '"';
        }
        std::vector<xmlAttr*> atributos;
        for (xmlAttr* a = e->properties; a; a = a->next) {
            if (a->ns)
                return false;
            atributos.push_back(a);
        }
        // Canonical order for unqualified attributes is by name, byte by byte, whatever their
        // order in the source: Id comes before versao because upper case sorts first.
        std::sort(atributos.begin(), atributos.end(),
                  [](const xmlAttr* a, const xmlAttr* b) { return xmlStrcmp(a->name, b->name) < 0; });
        for (const xmlAttr* a : atributos) {
            m_texto += ' ';
            m_texto += reinterpret_cast<const char*>(a->name);
            m_texto += "=\"";
            for (const xmlNode* t = a->children; t; t = t->next) {
                // An entity reference inside a value is a node of another type, left to libxml2.
                if (t->type != XML_TEXT_NODE)
                    return false;
                escapa(t->content, true);
            }
            m_texto += '"';
        }
        // An element without content still gets a separate start and end tag, as canonical form
        // requires; the short empty-element form would change the digest.
        m_texto += '>';
        for (xmlNode* f = e->children; f; f = f->next) {
            if (f == m_fora)
                continue;
            // Text and elements only. A CDATA section, comment or processing instruction refuses
            // the shape, since canonical form treats each by its own rule.
            if (f->type == XML_TEXT_NODE)
                escapa(f->content, false);
            else if (f->type != XML_ELEMENT_NODE || !elemento(f, false))
                return false;
        }
        m_texto += "</";
        m_texto += reinterpret_cast<const char*>(e->name);
        m_texto += '>';
        return true;
    }

    // The canonical form's escapes: text escapes &, <, > and CR; attribute values &, <, ", TAB,
    // LF and CR.
    // Runs of plain bytes go in whole.
    void escapa(const xmlChar* t, bool atributo) {
        if (!t)
            return;
        const char* corrido = reinterpret_cast<const char*>(t);
        const char* c = corrido;
        // `corrido` marks the start of the run not yet copied. For "A&B" the loop copies "A", then
        // the replacement, and moves the mark to "B", which the append after the loop writes.
        // Going byte by byte suits UTF-8: the bytes of a multi-byte character never equal one of
        // these ASCII characters.
        for (; *c; ++c) {
            const char* troca = nullptr;
            switch (*c) {
            case '&': troca = "&amp;"; break;
            case '<': troca = "&lt;"; break;
            case '>': troca = atributo ? nullptr : "&gt;"; break;
            case '"': troca = atributo ? "&quot;" : nullptr; break;
            case '\t': troca = atributo ? "&#x9;" : nullptr; break;
            case '\n': troca = atributo ? "&#xA;" : nullptr; break;
            case '\r': troca = "&#xD;"; break;
            default: break;
            }
            if (!troca)
                continue;
            m_texto.append(corrido, c - corrido);
            m_texto += troca;
            corrido = c + 1;
        }
        m_texto.append(corrido, c - corrido);
    }

    xmlNode* m_fora;
    // Set by escreve before the first call to elemento, which compares each element with it.
    xmlNs* m_ns = nullptr;
    QByteArray m_texto;
};

// Inclusive canonical XML 1.0 without comments of `raiz`'s subtree, in its document's context.
QByteArray canonico(xmlDoc* doc, xmlNode* raiz, xmlNode* fora) {
    // On refusal the writer goes out of scope with its partial text, and libxml2 starts again from
    // the tree. Both ways must give the same bytes, because a verifier recomputes the digest from
    // them.
    if (CanonicoSimples simples(fora); simples.escreve(raiz))
        return simples.texto();
    Subarvore sub{raiz, fora};
    std::unique_ptr<xmlOutputBuffer, int (*)(xmlOutputBuffer*)> saida(xmlAllocOutputBuffer(nullptr),
                                                                      xmlOutputBufferClose);
    // The zero leaves comments out. A failure returns an empty array, which assinaElemento takes
    // as a failed signature.
    if (!saida || xmlC14NExecute(doc, visivel, &sub, XML_C14N_1_0, nullptr, 0, saida.get()) < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida.get())),
                      static_cast<qsizetype>(xmlOutputBufferGetSize(saida.get())));
}

// Replaces the node's content. xmlNodeSetContent reads "&" as the start of an entity, so the text
// must come already free of markup characters; the base64 values passed here have none.
void defineTexto(xmlNode* no, const QByteArray& texto) {
    xmlNodeSetContent(no, X(texto.constData()));
}

// The official schema, parsed once per file for the life of the program.
struct ErrosXml {
    // Passed as the user data of coletaErro, so it must outlive the parse or validation that
    // reports into it.
    QStringList lista;
};

// Called by libxml2 once per error, both while a schema is read and while a note is validated.
void coletaErro(void* dados, xmlErrorPtr e) {
    if (!e || !dados)
        return;
    QString msg = QString::fromUtf8(e->message ? e->message : "").trimmed();
    auto* no = static_cast<xmlNode*>(e->node);
    // Puts the field in front of libxml2's message: with a catalogue id "B24" for tpAmb the line
    // starts "tpAmb_B24: ", and without an id it starts "ide/tpAmb: ".
    if (no && no->type == XML_ELEMENT_NODE) {
        const QString nome = Q(no->name);
        const QString pai = no->parent && no->parent->type == XML_ELEMENT_NODE ? Q(no->parent->name) : QString();
        const QString id = nfce::Catalogo::instancia().idDoElemento(pai, nome);
        msg = (id.isEmpty() ? pai + u'/' + nome : nome + u'_' + id) + QStringLiteral(": ") + msg;
    }
    static_cast<ErrosXml*>(dados)->lista << msg;
}

// The lock is held through the parse, so two threads asking for the same schema do not both read
// it. The cache keeps ownership: callers must not free the pointer. A failed parse is not stored,
// and the next call tries again.
xmlSchema* esquema(const QString& arquivo) {
    static std::mutex trava;
    static std::map<QString, xmlSchema*> cache;
    const std::lock_guard<std::mutex> g(trava);
    // The absolute path makes a relative and a full spelling of one file share an entry. A hit
    // returns before the disk is looked at, so a schema replaced while the program runs is not
    // picked up.
    const QString chave = QFileInfo(arquivo).absoluteFilePath();
    if (const auto it = cache.find(chave); it != cache.end())
        return it->second;
    if (!QFileInfo::exists(arquivo))
        throw erro(QStringLiteral("Esquema da NF-e não encontrado: %1").arg(arquivo));
    ErrosXml erros;
    xmlSchemaParserCtxt* pc = xmlSchemaNewParserCtxt(QFile::encodeName(chave).constData());
    if (!pc)
        throw erro(QStringLiteral("Esquema da NF-e ilegível: %1").arg(arquivo));
    xmlSchemaSetParserStructuredErrors(pc, coletaErro, &erros);
    xmlSchema* s = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!s)
        throw erro(QStringLiteral("Esquema da NF-e ilegível: %1\n%2").arg(arquivo, erros.lista.join(u'\n')));
    cache.emplace(chave, s);
    return s;
}

// Returns quietly when the document is valid; otherwise throws with the errors both joined in the
// message and as a separate list.
void valida(xmlDoc* doc, const QString& arquivoEsquema) {
    xmlSchema* s = esquema(arquivoEsquema);
    ErrosXml erros;
    // The schema is shared, but each validation has its own context, which holds its state and its
    // error receiver.
    std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxt*)> vc(xmlSchemaNewValidCtxt(s),
                                                                           xmlSchemaFreeValidCtxt);
    if (!vc)
        throw erro(QStringLiteral("Não foi possível validar a NFC-e."));
    xmlSchemaSetValidStructuredErrors(vc.get(), coletaErro, &erros);
    // A positive result means an invalid document and a negative one an internal failure. Both
    // throw, and the second may report no error, hence the text supplied below.
    if (xmlSchemaValidateDoc(vc.get(), doc) != 0) {
        if (erros.lista.isEmpty())
            erros.lista << QStringLiteral("falha sem descrição");
        throw ErroComponenteNFCe(
            QStringLiteral("A NFC-e não é válida pelo esquema da NF-e:\n") + erros.lista.join(u'\n'), erros.lista);
    }
}

// Writes without the XML declaration and without indentation: white space added inside the signed
// group would no longer match its digest. Empty on failure.
QByteArray serializa(xmlNode* raiz) {
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buf(xmlBufferCreate(), xmlBufferFree);
    xmlSaveCtxt* sc = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!sc)
        return {};
    xmlSaveTree(sc, raiz);
    // Closing flushes what the context still holds, so the buffer is read only after it.
    xmlSaveClose(sc);
    return QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buf.get())), xmlBufferLength(buf.get()));
}

} // namespace

namespace {

// Appends to the group's parent an enveloped signature of the group (by its Id) and signs it.
xmlNode* assinaElemento(xmlDoc* doc, xmlNode* grupo, const QString& id, const nfce::CertificadoPkcs12& cert,
                        const QString& nomeCertificado) {
    // The signature becomes a sibling of the group, so the group must have a parent element; both
    // callers make sure it is not the document's root.
    xmlNode* raiz = grupo->parent;
    xmlNode* assinatura = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id,
                                                   nullptr);
    if (!assinatura)
        throw erro(QStringLiteral("Falha ao preparar a assinatura da NFC-e."));
    // From here the document owns the signature, and a later throw frees it together with the
    // tree.
    xmlAddChild(raiz, assinatura);
    // The reference points to the group by its identifier: "#NFe" followed by the access key for a
    // note.
    const QByteArray uri = (u'#' + id).toUtf8();
    xmlNode* referencia = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                          X(uri.constData()), nullptr);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNode* x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    xmlNode* certificado = x509Data ? xmlSecTmplX509DataAddCertificate(x509Data) : nullptr;
    // A verifier applies the transforms in the order listed, first removing the signature and then
    // canonicalizing; the digest below is computed the same way.
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) || !certificado)
        throw erro(QStringLiteral("Falha ao preparar a assinatura da NFC-e."));

    // The signature xmlsec would write from this template: the group's digest, then SignedInfo's
    // canonical form signed with RSA-SHA1 (PKCS #1 v1.5), then the signer's certificate.
    const auto falhaAssinatura = [&] {
        return erro(QStringLiteral("Falha ao assinar a NFC-e com o certificado digital \"%1\".").arg(nomeCertificado));
    };
    xmlNode* signedInfo = filho(assinatura, "SignedInfo");
    xmlNode* digestValue = filho(referencia, "DigestValue");
    xmlNode* valorAssinatura = filho(assinatura, "SignatureValue");
    if (!signedInfo || !digestValue || !valorAssinatura)
        throw erro(QStringLiteral("Falha ao preparar a assinatura da NFC-e."));
    const QByteArray grupoCanonico = canonico(doc, grupo, assinatura);
    if (grupoCanonico.isEmpty())
        throw falhaAssinatura();
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanhoResumo = 0;
    if (EVP_Digest(grupoCanonico.constData(), static_cast<size_t>(grupoCanonico.size()), resumo, &tamanhoResumo,
                   EVP_sha1(), nullptr) != 1)
        throw falhaAssinatura();
    // Must be filled in before SignedInfo is canonicalized, because the digest is part of what
    // gets signed. SHA-1's 20 bytes become 28 base64 characters.
    defineTexto(digestValue, QByteArray(reinterpret_cast<const char*>(resumo), tamanhoResumo).toBase64());

    // Nothing to leave out this time: SignedInfo is inside the signature and SignatureValue is its
    // sibling.
    const QByteArray infoCanonica = canonico(doc, signedInfo, nullptr);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t tamanho = 0;
    // Without an output buffer, EVP_DigestSign only tells the largest size the signature may have;
    // the second call signs. For a 2048-bit RSA key that is 256 bytes.
    if (infoCanonica.isEmpty() || !md ||
        EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, cert.chave.get()) != 1 ||
        EVP_DigestSign(md.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(infoCanonica.constData()),
                       static_cast<size_t>(infoCanonica.size())) != 1)
        throw falhaAssinatura();
    QByteArray valor(static_cast<qsizetype>(tamanho), Qt::Uninitialized);
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(valor.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(infoCanonica.constData()),
                       static_cast<size_t>(infoCanonica.size())) != 1)
        throw falhaAssinatura();
    // The second call sets `tamanho` to the bytes really written, which may be fewer than the size
    // announced.
    valor.truncate(static_cast<qsizetype>(tamanho));
    defineTexto(valorAssinatura, valor.toBase64());

    // Called without a buffer, i2d_X509 only returns the length of the DER form.
    const int tamanhoDer = i2d_X509(cert.certificado.get(), nullptr);
    if (tamanhoDer <= 0)
        throw falhaAssinatura();
    QByteArray der(tamanhoDer, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    // i2d_X509 advances the pointer it is given past the bytes written, so it gets a separate `p`
    // and `der` keeps its start.
    if (i2d_X509(cert.certificado.get(), &p) != tamanhoDer)
        throw falhaAssinatura();
    defineTexto(certificado, der.toBase64());
    return assinatura;
}

// Throws unless both certificate and private key are present, so assinaElemento can use them
// without testing. The caller holds the shared pointer until the signature is written.
std::shared_ptr<const nfce::CertificadoPkcs12> certificadoDeAssinatura(const spdNFe& c, const QString& senha) {
    const QString arquivoCert = c.ArquivoCertificado();
    if (arquivoCert.isEmpty())
        throw erro(QStringLiteral("Certificado digital não configurado."));
    std::shared_ptr<const nfce::CertificadoPkcs12> cert =
        nfce::CertificadoEmMemoria(arquivoCert, c.NomeCertificado.trimmed(), senha);
    if (!cert->certificado || !cert->chave)
        throw erro(QStringLiteral("O certificado digital \"%1\" não traz certificado e chave para assinar.")
                       .arg(c.NomeCertificado.trimmed()));
    return cert;
}

// Depth-first search in document order through `no`, its following siblings and everything below
// them; the first element with that local name wins. A null start gives null.
xmlNode* procura(xmlNode* no, const char* nome) {
    for (xmlNode* n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, X(nome)))
            return n;
        if (xmlNode* achado = procura(n->children, nome))
            return achado;
    }
    return nullptr;
}

} // namespace

// Signs any message that carries `grupo` below its root, such as an event; the signature goes in
// as the last child of the group's parent. Unlike AssinaXml, it adds no QR group and does not
// check the result against the schema.
QString spdNFe::AssinaGrupo(const QString& xml, const QString& grupo) const {
    iniciaXmlSec();
    const std::shared_ptr<const nfce::CertificadoPkcs12> cert = certificadoDeAssinatura(*this, m_senha);
    // Trimmed because an XML declaration is accepted only at the very first byte.
    const QByteArray bytes = xml.trimmed().toUtf8();
    const QByteArray nome = grupo.toUtf8();
    Doc doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "msg.xml", "UTF-8", XML_PARSE_NONET));
    // Unreadable XML gives a null document, which passes through as a null root and a null target
    // to the single test below.
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNode* alvo = procura(raiz, nome.constData());
    xmlAttr* atributoId = alvo ? xmlHasProp(alvo, X("Id")) : nullptr;
    if (!alvo || !atributoId || alvo == raiz)
        throw erro(QStringLiteral("A mensagem não traz o grupo %1 com identificador.").arg(grupo));
    std::unique_ptr<xmlChar, LiberaTexto> idTexto(xmlGetProp(alvo, X("Id")));
    // Looked up first because xmlAddID refuses an identifier the document already has.
    if (!xmlGetID(doc.get(), idTexto.get()))
        xmlAddID(nullptr, doc.get(), idTexto.get(), atributoId);
    assinaElemento(doc.get(), alvo, Q(idTexto.get()), *cert, NomeCertificado.trimmed());
    const QByteArray assinado = serializa(raiz);
    if (assinado.isEmpty())
        throw erro(QStringLiteral("Falha ao gravar a mensagem assinada."));
    return QString::fromUtf8(assinado);
}

// The order is fixed: sign infNFe, build the QR group from the resulting digest, insert it, write
// the text out, and validate the finished tree. A failure at any step throws, so the caller never
// gets a partly built note.
QString spdNFe::AssinaXml(const QString& xml) const {
    iniciaXmlSec();

    const std::shared_ptr<const nfce::CertificadoPkcs12> cert = certificadoDeAssinatura(*this, m_senha);

    const QByteArray bytes = xml.trimmed().toUtf8();
    Doc doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "NFe.xml", "UTF-8", XML_PARSE_NONET));
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNode* infNFe = filho(raiz, "infNFe");
    if (!raiz || !xmlStrEqual(raiz->name, X("NFe")) || !infNFe)
        throw erro(QStringLiteral("O texto a assinar não é uma NF-e."));
    // A second pass would append another signature next to the first.
    if (filho(raiz, "Signature"))
        throw erro(QStringLiteral("A NF-e já está assinada."));
    xmlAttr* atributoId = xmlHasProp(infNFe, X("Id"));
    std::unique_ptr<xmlChar, LiberaTexto> idTexto(xmlGetProp(infNFe, X("Id")));
    const QString id = Q(idTexto.get());
    // 47 characters are "NFe" plus the 44 of the access key. Only prefix and length are tested
    // here, not the digits.
    if (!atributoId || id.size() != 47 || !id.startsWith(u"NFe"))
        throw erro(QStringLiteral("A NF-e não traz o identificador infNFe Id com a chave de acesso."));
    // Without a DTD, the reference finds infNFe only once its Id is declared an ID.
    if (!xmlGetID(doc.get(), idTexto.get()))
        xmlAddID(nullptr, doc.get(), idTexto.get(), atributoId);

    xmlNode* assinatura = assinaElemento(doc.get(), infNFe, id, *cert, NomeCertificado.trimmed());

    // The QR group follows the signed infNFe and stays outside the signature; off-line it
    // carries the digest just computed.
    const QString digest = textoDoNo(assinatura, {"SignedInfo", "Reference", "DigestValue"});
    // The values for the QR group are read from the signed infNFe itself, so the two cannot
    // disagree.
    const QString tpAmb = textoDoNo(infNFe, {"ide", "tpAmb"});
    const QString tpEmis = textoDoNo(infNFe, {"ide", "tpEmis"});
    const QString cUF = textoDoNo(infNFe, {"ide", "cUF"});
    const QString dhEmi = textoDoNo(infNFe, {"ide", "dhEmi"});
    // toInt makes the key plain numbers: cUF "35" with tpAmb "1" looks up "35/1". A pair without
    // an entry gives empty addresses, refused just below.
    const Enderecos enderecos = m_enderecos.value(QStringLiteral("%1/%2").arg(cUF.toInt()).arg(tpAmb.toInt()));
    if (enderecos.qrCode.isEmpty() || enderecos.chave.isEmpty())
        throw erro(QStringLiteral("Endereços de consulta da NFC-e (QR Code e chave de acesso) não configurados para a "
                                  "UF %1 em %2.")
                       .arg(cUF, tpAmb == u"1" ? QStringLiteral("produção") : QStringLiteral("homologação")));
    nfce::DadosQrCode dados;
    dados.urlQrCode = enderecos.qrCode;
    // Drops the "NFe" prefix and leaves the 44-character access key.
    dados.chave = id.mid(3);
    dados.tpAmb = tpAmb.toInt();
    dados.idCsc = m_idCsc;
    dados.csc = m_csc;
    // tpEmis 9 is the NFC-e's off-line contingency.
    dados.contingencia = tpEmis == u"9";
    // dhEmi is written year-month-day, so the two characters from position 8 are the day of the
    // month.
    dados.diaEmissao = dhEmi.mid(8, 2);
    dados.vNF = textoDoNo(infNFe, {"total", "ICMSTot", "vNF"});
    dados.digestValue = digest;
    const nfce::QrCode qr = nfce::MontaQrCode(dados);
    if (!qr.erro.isEmpty())
        throw erro(qr.erro);

    // Created in the root's own namespace, so no new declaration is written. Until
    // xmlAddPrevSibling succeeds, the node is not part of the tree.
    xmlNode* supl = xmlNewDocNode(doc.get(), raiz->ns, X("infNFeSupl"), nullptr);
    const QByteArray qrTexto = qr.texto.toUtf8();
    const QByteArray chaveTexto = enderecos.chave.toUtf8();
    // xmlNewTextChild escapes "&", which an address with parameters may contain; xmlNewChild would
    // read it as an entity. Placing the group before the signature gives the schema's order:
    // infNFe, infNFeSupl, Signature. The digest covers infNFe alone, so this insertion leaves it
    // valid.
    if (!supl || !xmlNewTextChild(supl, raiz->ns, X("qrCode"), X(qrTexto.constData())) ||
        !xmlNewTextChild(supl, raiz->ns, X("urlChave"), X(chaveTexto.constData())) ||
        !xmlAddPrevSibling(assinatura, supl))
        throw erro(QStringLiteral("Falha ao incluir o QR Code na NFC-e."));

    // Written out before validation, but returned only if valida does not throw.
    const QByteArray assinado = serializa(raiz);
    if (assinado.isEmpty())
        throw erro(QStringLiteral("Falha ao gravar a NFC-e assinada."));
    // The tree just written out is the note: checked as it is, not read back from its text.
    valida(doc.get(), ArquivoEsquema());
    return QString::fromUtf8(assinado);
}

} // namespace lumivo
