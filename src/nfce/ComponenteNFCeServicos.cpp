// The NFC-e component's calls to the tax authority: configuration, environment, status,
// consultation, transmission, voiding and cancellation.

#include "nfce/ComponenteNFCe.h"

#include "base/Arq_INI.h"
#include "base/AmbienteNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/ServidoresNFCe.h"
#include "nfce/TransporteSoap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace lumivo {

using Funcoes_NFCe::AmbienteProducao;
using Funcoes_NFCe::ConfigTransporte;
using Funcoes_NFCe::EnviaSoap;
using Funcoes_NFCe::LeServidores;
using Funcoes_NFCe::Le_Tag_Xml;
using Funcoes_NFCe::LeituraServidores;
using Funcoes_NFCe::NomeServico;
using Funcoes_NFCe::RespostaSoap;
using Funcoes_NFCe::ResultadoEnvio;
using Funcoes_NFCe::ServicoSefaz;
using Funcoes_NFCe::ServidoresNFCe;
using Funcoes_NFCe::TpAmbHomologacao;
using Funcoes_NFCe::TpAmbProducao;

// Looks up a state's two-digit code, ignoring case and outer spaces: " sp " gives "35". An unknown
// state gives an empty string, which InutilizaNumeracao refuses and toInt in LoadConfig turns into
// 0.
QString CodigoUF(const QString& uf) {
    static const std::pair<const char*, const char*> Codigos[] = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
        {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
        {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
        {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
    const QByteArray u = uf.trimmed().toUpper().toLatin1();
    for (const auto& [sigla, codigo] : Codigos)
        if (u == sigla)
            return QString::fromLatin1(codigo);
    return {};
}

namespace {

const QByteArray NsNFe = "http://www.portalfiscal.inf.br/nfe";

QString textoTag(const QByteArray& xml, const char* tag) {
    return Le_Tag_Xml(QString::fromLatin1(tag), QString::fromUtf8(xml)).trimmed();
}

// The first (or last) element of that name, start to end tag, as bytes.
QByteArray elemento(const QByteArray& xml, const QByteArray& tag, bool ultimo = false) {
    // The opening tag is matched without its end so that attributes are allowed; aceita then
    // requires '>' or a space next. A search for "infNFe" thus passes over "<infNFeSupl>".
    const QByteArray abre = '<' + tag;
    auto aceita = [&](qsizetype p) {
        const qsizetype seguinte = p + abre.size();
        return seguinte < xml.size() && (xml[seguinte] == '>' || xml[seguinte] == ' ');
    };
    qsizetype ini = ultimo ? xml.lastIndexOf(abre) : xml.indexOf(abre);
    // Moves on past longer names that begin alike. Going backwards, position 0 has to stop the
    // search: lastIndexOf reads a start of -1 as the last character, and the loop would begin
    // again from the end.
    while (ini >= 0 && !aceita(ini))
        ini = ultimo ? (ini > 0 ? xml.lastIndexOf(abre, ini - 1) : -1) : xml.indexOf(abre, ini + 1);
    if (ini < 0)
        return {};
    const QByteArray fecha = "</" + tag + '>';
    // The first end tag closes the element, so it must not contain another of its own name. A
    // missing end tag gives an empty result, like a missing element.
    const qsizetype fim = xml.indexOf(fecha, ini);
    return fim < 0 ? QByteArray() : xml.mid(ini, fim + fecha.size() - ini);
}

// Prepares a note for embedding in enviNFe or nfeProc, since an XML declaration may stand only at
// the very start of a document. The byte order mark has to go first, because the test for "<?xml"
// looks at the first byte.
QByteArray semDeclaracao(const QByteArray& xml) {
    QByteArray x = xml;
    if (x.startsWith("\xEF\xBB\xBF"))
        x.remove(0, 3);
    if (x.startsWith("<?xml")) {
        const qsizetype fim = x.indexOf("?>");
        if (fim >= 0)
            x.remove(0, fim + 2);
    }
    return x;
}

QByteArray escapa(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

[[noreturn]] void falhaServico(const QString& descricao) {
    throw ErroComponenteNFCe(descricao);
}

QString chaveDaNota(const QByteArray& nota) {
    // The key follows the seven characters Id="NFe, hence p + 7. A truncated note can yield fewer
    // than 44 characters, so callers test the size before using the result.
    const qsizetype p = nota.indexOf("Id=\"NFe");
    if (p < 0)
        return {};
    return QString::fromLatin1(nota.mid(p + 7, 44));
}

} // namespace

// Reads the NFCE section into a copy of Servicos and assigns it in one step, so a missing file or
// an unsupported certificate type leaves the earlier settings as they were. The calls to the
// authority need it first: preparar throws while arquivoConfig is empty.
void spdNFe::LoadConfig(const QString& arquivo) {
    if (!QFileInfo::exists(arquivo))
        falhaServico(
            QStringLiteral("Arquivo de configuração do componente NFC-e não encontrado: %1").arg(arquivo));
    const QString nfce = QStringLiteral("NFCE");
    auto ler = [&](const char* chave) { return Arq_INI::ler(arquivo, nfce, QLatin1String(chave)).trimmed(); };

    const QString tipo = ler("TipoCertificado");
    if (!tipo.isEmpty() && tipo.compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
        falhaServico(
            QStringLiteral(
                "Tipo de certificado \"%1\" não suportado: o componente NFC-e usa apenas certificado "
                "A1 em arquivo PKCS#12 (TipoCertificado=File).")
                .arg(tipo));

    ConfigServicosNFCe c = Servicos;
    c.arquivoConfig = arquivo;
    c.uf = ler("UF").toUpper();
    c.cnpj = ler("CNPJ");
    c.arquivoServidoresHom = ler("ArquivoServidoresHom");
    c.arquivoServidoresProd = ler("ArquivoServidoresProd");
    const QString ambiente = ler("Ambiente");
    if (!ambiente.isEmpty())
        m_ambiente = AmbienteProducao(QVariant(ambiente)) ? TpAmbProducao : TpAmbHomologacao;
    // The terminal's time limits, in milliseconds; a missing or unusable value keeps the default.
    const auto limite = [&](const char* chave, int& valor) {
        bool ok = false;
        const int v = ler(chave).toInt(&ok);
        if (ok && v > 0)
            valor = v;
    };
    // Each load starts again from the built-in limits, because c was copied from the previous
    // settings. After a load with TempoLimiteMs=5000, a second file without that entry returns to
    // the default instead of keeping 5000.
    const ConfigServicosNFCe padrao;
    c.tempoLimiteMs = padrao.tempoLimiteMs;
    c.tempoConexaoMs = padrao.tempoConexaoMs;
    c.intervaloReciboMs = padrao.intervaloReciboMs;
    c.consultasRecibo = padrao.consultasRecibo;
    limite("TempoLimiteMs", c.tempoLimiteMs);
    limite("TempoConexaoMs", c.tempoConexaoMs);
    limite("IntervaloReciboMs", c.intervaloReciboMs);
    limite("ConsultasRecibo", c.consultasRecibo);
    const QString pasta = QFileInfo(arquivo).absolutePath();
    // The closing slash matters: guardaProcessada joins folder and key with no separator of its
    // own.
    c.diretorioXml = QDir(pasta).filePath(QStringLiteral("Xml")) + QLatin1Char('/');
    Servicos = c;
    const QString nome = ler("NomeCertificado");
    if (!nome.isEmpty())
        NomeCertificado = nome;
    if (PastaPrograma.isEmpty())
        PastaPrograma = pasta;
    carregaConfigDanfeEmail(arquivo);
    const QString esquemas = ler("DiretorioEsquemas");
    if (!esquemas.isEmpty())
        PastaEsquemas = esquemas;
    // The QR-code and key-lookup addresses of the state, for the notes of either environment.
    const int cUF = CodigoUF(c.uf).toInt();
    // Both lists are read, whatever the current environment. A list without servers for the state
    // is passed over here; the error comes from preparar when a call needs that list.
    for (const auto& [lista, tpAmbLista] : {std::pair{c.arquivoServidoresHom, TpAmbHomologacao},
                                            std::pair{c.arquivoServidoresProd, TpAmbProducao}}) {
        const LeituraServidores l = LeServidores(lista, c.uf);
        if (l.servidores)
            DefineEnderecosConsulta(cUF, tpAmbLista, l.servidores->urlQRCode, l.servidores->urlChave);
    }
}

namespace {

// What one operation needs to reach the authority. TransmiteNota uses the same one for the
// transmission and its receipt queries, so servers and certificate do not change midway.
struct Chamada {
    ServidoresNFCe servidores;
    ConfigTransporte transporte;
};

// Checks in order that a configuration was loaded, that the current environment's list has servers
// for the state and that the certificate file exists. A failure throws before any request is made.
Chamada preparar(const spdNFe& c, const QString& senha) {
    const ConfigServicosNFCe& s = c.Servicos;
    if (s.arquivoConfig.isEmpty())
        falhaServico(QStringLiteral(
            "Componente NFC-e sem configuração: execute LoadConfig antes de acessar a SEFAZ."));
    const QString lista = c.Ambiente() == TpAmbProducao ? s.arquivoServidoresProd : s.arquivoServidoresHom;
    LeituraServidores l = LeServidores(lista, s.uf);
    if (!l.servidores)
        falhaServico(l.erro);
    Chamada ch;
    ch.servidores = *l.servidores;
    ch.transporte.certificado = c.ArquivoCertificado();
    ch.transporte.senha = senha;
    ch.transporte.certificadosAC = ch.servidores.certificadosAC;
    ch.transporte.tempoLimiteMs = s.tempoLimiteMs;
    ch.transporte.tempoConexaoMs = s.tempoConexaoMs;
    if (ch.transporte.certificado.isEmpty() || !QFileInfo::exists(ch.transporte.certificado))
        falhaServico(
            QStringLiteral("Certificado digital não encontrado: \"%1\".").arg(c.NomeCertificado.trimmed()));
    return ch;
}

// Sends one request and returns the answer's bytes, or throws ErroComunicacaoNFCe. The flag in
// that error tells the caller what became of the request: false for not sent, true for possibly
// received, with the outcome unknown.
QByteArray enviar(const Chamada& ch, ServicoSefaz servico, const QByteArray& dados) {
    const QString url = ch.servidores.url(servico);
    if (url.isEmpty())
        throw ErroComunicacaoNFCe(QStringLiteral("Endereço do serviço %1 não configurado para a UF %2.")
                                      .arg(NomeServico(servico), ch.servidores.uf),
                                  false);
    const RespostaSoap r = EnviaSoap(ch.transporte, url, servico, dados);
    switch (r.resultado) {
    case ResultadoEnvio::Respondido: return r.mensagem;
    case ResultadoEnvio::NaoEnviado:
        throw ErroComunicacaoNFCe(
            QStringLiteral("Falha de comunicação com a SEFAZ (%1): a requisição não foi enviada. %2")
                .arg(NomeServico(servico), r.erro),
            false);
    // Leaves the switch for the throw below, which treats the request as possibly received. A
    // result value with no case of its own would end there too, on the cautious side.
    case ResultadoEnvio::TalvezRecebido: break;
    }
    throw ErroComunicacaoNFCe(
        QStringLiteral("Falha de comunicação com a SEFAZ (%1): a requisição pode ter chegado sem resposta. %2")
            .arg(NomeServico(servico), r.erro),
        true);
}

QByteArray tpAmb(const spdNFe& c) { return QByteArray::number(c.Ambiente()); }

} // namespace

// Returns an empty string on a communication failure, so emptiness means "no answer". preparar
// stands outside the try: a missing configuration or certificate still throws.
QString spdNFe::StatusServico() {
    const Chamada ch = preparar(*this, m_senha);
    const QString cUF = CodigoUF(Servicos.uf);
    const QByteArray pedido = "<consStatServ xmlns=\"" + NsNFe + "\" versao=\"4.00\"><tpAmb>" + tpAmb(*this) +
                              "</tpAmb><cUF>" + cUF.toLatin1() + "</cUF><xServ>STATUS</xServ></consStatServ>";
    try {
        return QString::fromUtf8(enviar(ch, ServicoSefaz::StatusServico, pedido));
    } catch (const ErroComunicacaoNFCe&) {
        return {};
    }
}

QString spdNFe::ConsultaNota(const QString& chave) {
    const Chamada ch = preparar(*this, m_senha);
    const QString k = chave.trimmed();
    const QByteArray pedido = "<consSitNFe xmlns=\"" + NsNFe + "\" versao=\"4.00\"><tpAmb>" + tpAmb(*this) +
                              "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + escapa(k) + "</chNFe></consSitNFe>";
    const QByteArray resposta = enviar(ch, ServicoSefaz::ConsultaProtocolo, pedido);
    // Every chNFe of the answer (the query's and its protocol's) must be the key asked.
    const QString respostaTexto = QString::fromUtf8(resposta);
    // p + 7 skips the seven characters of "<chNFe>". Keys are compared trimmed; an answer that
    // carries no key goes through to the caller.
    for (qsizetype p = respostaTexto.indexOf(QLatin1String("<chNFe>")); p >= 0;
         p = respostaTexto.indexOf(QLatin1String("<chNFe>"), p + 1)) {
        const QString achada = respostaTexto.mid(p + 7, respostaTexto.indexOf(QLatin1Char('<'), p + 7) - p - 7).trimmed();
        if (achada != k)
            falhaServico(
                QStringLiteral("Resposta da SEFAZ para outra chave de acesso (%1) na consulta da NFC-e %2.")
                    .arg(achada, k));
    }
    return respostaTexto;
}

namespace {

// The note with its protocol (100 or 150 for that key), kept as DiretorioXml + key + "-nfce.xml".
bool guardaProcessada(const QString& pasta, const QString& chave, const QByteArray& nota, const QByteArray& protocolo) {
    const QString cStat = textoTag(protocolo, "cStat");
    if (textoTag(protocolo, "chNFe") != chave || (cStat != QLatin1String("100") && cStat != QLatin1String("150")))
        return false;
    const QByteArray proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + NsNFe +
                            "\" versao=\"4.00\">" + nota + protocolo + "</nfeProc>";
    QDir().mkpath(pasta);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier file intact. A folder that mkpath could not create shows up as a failing
    // open.
    QSaveFile f(pasta + chave + QStringLiteral("-nfce.xml"));
    return f.open(QIODevice::WriteOnly) && f.write(proc) == proc.size() && f.commit();
}

} // namespace

// Saves a note from an answer obtained apart from the transmission, such as the text ConsultaNota
// returns. False covers a note without a full key, a protocol for another key, a status other than
// 100 or 150 and a file that could not be written.
bool spdNFe::GuardaNotaAutorizada(const QString& xml, const QString& resposta) const {
    const QByteArray nota = semDeclaracao(xml.toUtf8());
    const QString chave = chaveDaNota(nota);
    return chave.size() == 44 &&
           guardaProcessada(Servicos.diretorioXml, chave, nota, elemento(resposta.toUtf8(), "protNFe", true));
}

// Sends one note and returns the authority's answer as text, refusals included, so the caller has
// to read the status. A note without a key or for the other environment is turned away before
// preparar, with no request made.
QString spdNFe::TransmiteNota(const QString& lote, const QString& xml, int /*modo*/) {
    const QByteArray nota = semDeclaracao(xml.toUtf8());
    const QString chave = chaveDaNota(nota);
    if (chave.size() != 44)
        falhaServico(QStringLiteral("XML sem chave de acesso da NFC-e: nada foi enviado."));
    const QString tpAmbNota = textoTag(elemento(nota, "ide"), "tpAmb");
    if (tpAmbNota != QString::number(Ambiente()))
        throw ErroComunicacaoNFCe(
            QStringLiteral("NFC-e %1 emitida para o ambiente %2 e o componente está no ambiente %3: nada foi enviado.")
                .arg(chave, tpAmbNota, QString::number(Ambiente())),
            false);
    const Chamada ch = preparar(*this, m_senha);
    QString idLote = lote.trimmed();
    // The lot number has to be 1 to 15 digits; anything else is replaced as a whole. "12A" becomes
    // "1" here, whereas CancelarNFeEvento drops the letter and keeps "12".
    if (idLote.isEmpty() || idLote.size() > 15 || !std::all_of(idLote.begin(), idLote.end(), [](QChar c) { return c.isDigit(); }))
        idLote = QStringLiteral("1");
    const QByteArray pedido = "<enviNFe xmlns=\"" + NsNFe + "\" versao=\"4.00\"><idLote>" + idLote.toLatin1() +
                              "</idLote><indSinc>1</indSinc>" + nota + "</enviNFe>";
    QByteArray resposta = enviar(ch, ServicoSefaz::Autorizacao, pedido);

    // A lot taken for later processing: ask for its result until it comes or the limit passes.
    bool recebido = false;
    // With consultasRecibo at 2, a first answer 103 leads to a query (consulta 0), a 105 to
    // another (consulta 1), and one more 105 to the error at consulta 2. A status other than 103
    // or 105 leaves the loop.
    for (int consulta = 0; !resposta.contains("<protNFe"); ++consulta) {
        const QString cStat = textoTag(resposta, "cStat");
        const QString nRec = textoTag(resposta, "nRec");
        if (cStat != QLatin1String("103") && cStat != QLatin1String("105"))
            break;
        // The receipt number is taken anew from each answer. Without it the lot cannot be asked
        // about, so that case ends like the limit, as an unknown outcome.
        if (nRec.isEmpty() || consulta >= Servicos.consultasRecibo)
            throw ErroComunicacaoNFCe(
                QStringLiteral("NFC-e %1: lote em processamento na SEFAZ sem resultado (%2). Consulte a nota pela chave.")
                    .arg(chave, textoTag(resposta, "xMotivo")),
                true);
        // The wait comes before each query, the first included, and blocks the calling thread. max
        // keeps a negative interval from turning into a huge unsigned number.
        QThread::msleep(static_cast<unsigned long>(std::max(0, Servicos.intervaloReciboMs)));
        const QByteArray consultaRecibo = "<consReciNFe xmlns=\"" + NsNFe + "\" versao=\"4.00\"><tpAmb>" +
                                          tpAmb(*this) + "</tpAmb><nRec>" + escapa(nRec) + "</nRec></consReciNFe>";
        try {
            resposta = enviar(ch, ServicoSefaz::RetAutorizacao, consultaRecibo);
        } catch (const ErroComunicacaoNFCe& e) {
            // The authority holds the lot: whatever became of this query, the outcome is unknown.
            throw ErroComunicacaoNFCe(QStringLiteral("NFC-e %1: lote recebido pela SEFAZ (recibo %2) sem resultado. %3")
                                          .arg(chave, nRec, e.descricao()),
                                      true);
        }
        recebido = true;
    }
    // After "lot received" only the note's protocol is an answer about it.
    if (recebido && !resposta.contains("<protNFe"))
        throw ErroComunicacaoNFCe(QStringLiteral("NFC-e %1: lote recebido pela SEFAZ sem resultado (%2 - %3).")
                                      .arg(chave, textoTag(resposta, "cStat"), textoTag(resposta, "xMotivo")),
                                  true);

    // Without a protocol the answer, such as a lot refused at once, is returned as it came and
    // nothing is saved.
    const QByteArray protocolo = elemento(resposta, "protNFe", true);
    if (!protocolo.isEmpty()) {
        const QString chaveProt = textoTag(protocolo, "chNFe");
        // An answer for another note does not count: this note's outcome is still unknown.
        if (chaveProt != chave)
            throw ErroComunicacaoNFCe(
                QStringLiteral("Resposta da SEFAZ para outra chave de acesso (%1) na transmissão da NFC-e %2.")
                    .arg(chaveProt, chave),
                true);
        // A file that cannot be written must not hide the authorisation from the caller: the
        // DANFE then reports the missing file.
        (void)guardaProcessada(Servicos.diretorioXml, chave, nota, protocolo);
    }
    return QString::fromUtf8(resposta);
}

namespace {

// Signs the group of that tag in the message with the note's signer.
QByteArray assinaGrupo(const spdNFe& c, const QByteArray& xml, const char* grupo) {
    return c.AssinaGrupo(QString::fromUtf8(xml), QLatin1String(grupo)).toUtf8();
}

QString somenteDigitos(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

// Asks the authority to void the numbers inicial to final_ of one series. The data are checked
// before servers and certificate, and the answer is compared with the range asked. A refusal comes
// back as text, like an acceptance.
QString spdNFe::InutilizaNumeracao(const QString& /*id*/, const QString& ano, const QString& cnpj, const QString& modelo,
                                   const QString& serie, const QString& inicial, const QString& final_,
                                   const QString& justificativa) {
    const QString cUF = CodigoUF(Servicos.uf);
    const QString a = ano.trimmed().rightJustified(2, QLatin1Char('0'));
    const QString c = somenteDigitos(cnpj);
    const QString m = modelo.trimmed();
    bool okSerie = false, okIni = false, okFim = false;
    const qlonglong nSerie = serie.trimmed().toLongLong(&okSerie);
    const qlonglong nIni = inicial.trimmed().toLongLong(&okIni);
    const qlonglong nFim = final_.trimmed().toLongLong(&okFim);
    // The upper limits keep the widths used in the Id: 3 digits for the series, 9 for each number.
    // Empty or non-numeric text fails through its ok flag, and a year such as "2026" through its
    // size. A range of a single number is allowed.
    if (cUF.isEmpty() || a.size() != 2 || c.size() != 14 || !okSerie || !okIni || !okFim || nIni < 1 || nFim < nIni ||
        nSerie < 0 || nSerie > 999 || nFim > 999999999)
        falhaServico(
            QStringLiteral(
                "Dados da inutilização inválidos (UF %1, ano %2, CNPJ %3, série %4, números %5 a %6).")
                .arg(Servicos.uf, ano, cnpj, serie, inicial, final_));
    const Chamada ch = preparar(*this, m_senha);
    // UF 35, year 26, model 65, series 1 and numbers 5 to 7 give "ID" + "35" + "26" + the 14-digit
    // CNPJ + "65" + "001" + "000000005" + "000000007", 43 characters. The message's own elements
    // carry series and numbers without the zeros.
    const QString id = QStringLiteral("ID") + cUF + a + c + m.rightJustified(2, QLatin1Char('0')) +
                       QString::number(nSerie).rightJustified(3, QLatin1Char('0')) +
                       QString::number(nIni).rightJustified(9, QLatin1Char('0')) +
                       QString::number(nFim).rightJustified(9, QLatin1Char('0'));
    const QByteArray pedido = "<inutNFe xmlns=\"" + NsNFe + "\" versao=\"4.00\"><infInut Id=\"" + id.toLatin1() +
                              "\"><tpAmb>" + tpAmb(*this) + "</tpAmb><xServ>INUTILIZAR</xServ><cUF>" + cUF.toLatin1() +
                              "</cUF><ano>" + a.toLatin1() + "</ano><CNPJ>" + c.toLatin1() + "</CNPJ><mod>" +
                              escapa(m) + "</mod><serie>" + QByteArray::number(nSerie) + "</serie><nNFIni>" +
                              QByteArray::number(nIni) + "</nNFIni><nNFFin>" + QByteArray::number(nFim) +
                              "</nNFFin><xJust>" + escapa(justificativa.trimmed()) + "</xJust></infInut></inutNFe>";
    const QByteArray resposta = enviar(ch, ServicoSefaz::Inutilizacao, assinaGrupo(*this, pedido, "infInut"));

    // The range answered must be the range asked; the authority leaves it out only of refusals.
    const QByteArray grupo = elemento(resposta, "infInut");
    // The expected values are rebuilt from the parsed numbers, as they were sent: a series typed
    // "007" goes out as 7 and is compared with "7".
    const std::pair<const char*, QString> campos[] = {{"ano", a},
                                                      {"CNPJ", c},
                                                      {"serie", QString::number(nSerie)},
                                                      {"nNFIni", QString::number(nIni)},
                                                      {"nNFFin", QString::number(nFim)}};
    // 102 is the status of an accepted voiding, and then an empty field is an error as well. In a
    // refusal just the fields present are compared: an empty serie passes, but with 102 it would
    // differ from "1" and throw.
    const bool voidado = textoTag(grupo, "cStat") == QLatin1String("102");
    for (const auto& [campo, esperado] : campos) {
        const QString v = textoTag(grupo, campo);
        if ((voidado || !v.isEmpty()) && v != esperado)
            falhaServico(QStringLiteral("Resposta da SEFAZ para outra faixa de numeração (%1 %2, pedido %3).")
                             .arg(QLatin1String(campo), v, esperado));
    }
    return QString::fromUtf8(resposta);
}

// Sends the cancellation of one note as a signed event. resposta is emptied at once and filled
// after the checks on the answer, so a throw leaves it empty. fuso goes both ways: an empty one is
// set to "-03:00" for the caller too.
void spdNFe::CancelarNFeEvento(const QString& chave, const QString& protocolo, const QString& justificativa,
                               const QString& dataHora, int sequencia, QString& fuso, const QString& lote,
                               QString& resposta) {
    resposta.clear();
    const QString k = chave.trimmed();
    if (k.size() != 44 || somenteDigitos(k) != k)
        falhaServico(QStringLiteral("Chave de acesso inválida para o cancelamento: \"%1\".").arg(chave));
    if (fuso.trimmed().isEmpty())
        fuso = QStringLiteral("-03:00");
    const int seq = sequencia < 1 ? 1 : sequencia;
    QString idLote = somenteDigitos(lote);
    if (idLote.isEmpty() || idLote.size() > 15)
        idLote = QStringLiteral("1");
    const Chamada ch = preparar(*this, m_senha);
    const QByteArray tpEvento = "110111";
    // For the first event the Id is "ID" + "110111" + the 44-digit key + "01", 54 characters.
    const QString id = QStringLiteral("ID") + QLatin1String(tpEvento) + k + QString::number(seq).rightJustified(2, QLatin1Char('0'));
    // cOrgao comes from the first two digits of the key, the note's own state code, not from the
    // configured UF. dhEvento is dataHora with the offset appended, so dataHora has to come
    // without one.
    const QByteArray evento =
        "<envEvento xmlns=\"" + NsNFe + "\" versao=\"1.00\"><idLote>" + idLote.toLatin1() +
        "</idLote><evento versao=\"1.00\"><infEvento Id=\"" + id.toLatin1() + "\"><cOrgao>" + k.left(2).toLatin1() +
        "</cOrgao><tpAmb>" + tpAmb(*this) + "</tpAmb><CNPJ>" + somenteDigitos(Servicos.cnpj).toLatin1() + "</CNPJ><chNFe>" +
        k.toLatin1() + "</chNFe><dhEvento>" + escapa(dataHora.trimmed() + fuso.trimmed()) + "</dhEvento><tpEvento>" +
        tpEvento + "</tpEvento><nSeqEvento>" + QByteArray::number(seq) +
        "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>" +
        escapa(protocolo.trimmed()) + "</nProt><xJust>" + escapa(justificativa.trimmed()) +
        "</xJust></detEvento></infEvento></evento></envEvento>";
    const QByteArray r = enviar(ch, ServicoSefaz::RecepcaoEvento, assinaGrupo(*this, evento, "infEvento"));
    // The last retEvento is the one checked. An answer without one skips the checks and goes to
    // the caller as it came.
    const QByteArray ret = elemento(r, "retEvento", true);
    if (!ret.isEmpty()) {
        const QString chaveRet = textoTag(ret, "chNFe");
        const QString tipoRet = textoTag(ret, "tpEvento");
        if ((!chaveRet.isEmpty() && chaveRet != k) || (!tipoRet.isEmpty() && tipoRet != QLatin1String(tpEvento)))
            falhaServico(
                QStringLiteral(
                    "Resposta da SEFAZ para outro evento (chave %1, evento %2) no cancelamento da NFC-e %3.")
                    .arg(chaveRet, tipoRet, k));
        const QString cStat = textoTag(ret, "cStat");
        // 135 and 155 report the cancellation as registered. A differing key has already thrown
        // above, so this catches a success that names no key.
        if ((cStat == QLatin1String("135") || cStat == QLatin1String("155")) && chaveRet != k)
            falhaServico(QStringLiteral("Resposta da SEFAZ sem a chave da NFC-e %1 no cancelamento.").arg(k));
    }
    resposta = QString::fromUtf8(r);
}

} // namespace lumivo
