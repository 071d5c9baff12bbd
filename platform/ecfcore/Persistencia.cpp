// JSON form of the printer memory, written to a temporary file and renamed over the old one.

#include "Persistencia.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ecfvirtual {

namespace {

// Turns the whole printer memory into one JSON object and back, and reads settings from a
// sectioned text file. The small overloaded helpers work in pairs: given a C++ value they write,
// given a QJsonValue they read, and salvarMemoria and lerMemoria are built on them. Writer and
// reader agree only through the key texts, so a field has to be handled under the same key on both
// sides. Reading is lenient with single fields, which fall back to a default, but strict about the
// file as a whole, where lerMemoria returns nothing.
QString dt(const QDateTime& t) { return t.isValid() ? t.toString(Qt::ISODate) : QString(); }
// An empty or malformed text gives an invalid QDateTime, so a time that was not set comes back as
// not set. Qt::ISODate carries whole seconds, so milliseconds do not survive a save.
QDateTime dt(const QJsonValue& v) { return QDateTime::fromString(v.toString(), Qt::ISODate); }
QString dd(const QDate& t) { return t.isValid() ? t.toString(Qt::ISODate) : QString(); }
// Same convention as for times: an empty text reads as an invalid date, which for dataMovimento is
// the "no day open" state.
QDate dd(const QJsonValue& v) { return QDate::fromString(v.toString(), Qt::ISODate); }
// JSON numbers travel as doubles, which hold integers exactly up to 2^53 (9007199254740992); a
// larger amount would lose its last digits here.
QJsonValue n(qint64 v) { return QJsonValue(double(v)); }
// A missing key or a value that is not a number reads as 0.
qint64 n(const QJsonValue& v) { return qint64(v.toDouble()); }

QJsonArray lista(const QList<qint64>& l) {
    QJsonArray a;
    for (qint64 v : l)
        a << n(v);
    return a;
}
// The result has exactly `tamanho` entries whatever the file holds, so callers can index it
// without checking. A stored [5, 7] read with 16 gives 5, 7 and fourteen zeros; entries beyond
// `tamanho` are dropped.
QList<qint64> lista(const QJsonValue& v, int tamanho) {
    QList<qint64> l(tamanho, 0);
    const QJsonArray a = v.toArray();
    for (int i = 0; i < tamanho && i < a.size(); ++i)
        l[i] = n(a[i]);
    return l;
}

// Used for the running day and for each stored reduction, so a new total added here and in totais
// is kept in both places.
QJsonObject js(const TotaisDia& t) {
    return QJsonObject{{"aliquotas", lista(t.aliquotas)}, {"substituicao", n(t.substituicao)},
                       {"isencao", n(t.isencao)}, {"naoIncidencia", n(t.naoIncidencia)},
                       {"substituicaoIss", n(t.substituicaoIss)}, {"isencaoIss", n(t.isencaoIss)},
                       {"naoIncidenciaIss", n(t.naoIncidenciaIss)}, {"acrescimosIss", n(t.acrescimosIss)},
                       {"cancelamentos", n(t.cancelamentos)}, {"descontos", n(t.descontos)},
                       {"acrescimos", n(t.acrescimos)}, {"cancelamentosIss", n(t.cancelamentosIss)},
                       {"descontosIss", n(t.descontosIss)}, {"sangria", n(t.sangria)},
                       {"suprimento", n(t.suprimento)}, {"naoFiscal", n(t.naoFiscal)}};
}
// Counterpart of js(TotaisDia). A key spelled differently from the one written there raises no
// error: the total just comes back as 0.
TotaisDia totais(const QJsonObject& o) {
    TotaisDia t;
    t.aliquotas = lista(o["aliquotas"], 16);
    t.substituicao = n(o["substituicao"]);
    t.isencao = n(o["isencao"]);
    t.naoIncidencia = n(o["naoIncidencia"]);
    t.substituicaoIss = n(o["substituicaoIss"]);
    t.isencaoIss = n(o["isencaoIss"]);
    t.naoIncidenciaIss = n(o["naoIncidenciaIss"]);
    t.acrescimosIss = n(o["acrescimosIss"]);
    t.cancelamentos = n(o["cancelamentos"]);
    t.descontos = n(o["descontos"]);
    t.acrescimos = n(o["acrescimos"]);
    t.cancelamentosIss = n(o["cancelamentosIss"]);
    t.descontosIss = n(o["descontosIss"]);
    t.sangria = n(o["sangria"]);
    t.suprimento = n(o["suprimento"]);
    t.naoFiscal = n(o["naoFiscal"]);
    return t;
}

QJsonArray js(const QList<Aliquota>& l) {
    QJsonArray a;
    for (const Aliquota& x : l)
        a << QJsonObject{{"centesimos", x.centesimos}, {"iss", x.iss}};
    return a;
}
QList<Aliquota> aliquotas(const QJsonValue& v) {
    // The rate table keeps its sixteen slots even when the array is shorter or absent; slots
    // without an entry stay default-constructed. Position matters, because a slot is identified by
    // its index and not by anything stored in it.
    QList<Aliquota> l(16);
    const QJsonArray a = v.toArray();
    for (int i = 0; i < 16 && i < a.size(); ++i)
        l[i] = Aliquota{a[i]["centesimos"].toInt(), a[i]["iss"].toBool()};
    return l;
}

// The receipt is saved with its items and payments, so one that is still open can be continued
// after a restart.
QJsonObject js(const Cupom& c) {
    QJsonArray itens;
    for (const Item& i : c.itens)
        itens << QJsonObject{{"numero", i.numero}, {"codigo", i.codigo}, {"descricao", i.descricao},
                             {"unidade", i.unidade}, {"aliquota", i.aliquota},
                             {"quantidade", n(i.quantidade)}, {"precoUnitario", n(i.precoUnitario)},
                             {"desconto", n(i.desconto)}, {"total", n(i.total)}, {"cancelado", i.cancelado}};
    QJsonArray pagamentos;
    for (const Pagamento& p : c.pagamentos)
        pagamentos << QJsonObject{{"forma", p.forma}, {"valor", n(p.valor)},
                                  {"vinculadosEmitidos", p.vinculadosEmitidos}};
    // The state is stored as the number of its enumerator, which makes the order of EstadoCupom
    // part of the file format: reordering it would change the meaning of files already saved.
    return QJsonObject{{"coo", c.coo}, {"ccf", c.ccf}, {"abertura", dt(c.abertura)},
                       {"documento", c.documento}, {"nome", c.nome}, {"endereco", c.endereco},
                       {"itens", itens}, {"desconto", n(c.desconto)}, {"acrescimo", n(c.acrescimo)},
                       {"pagamentos", pagamentos}, {"estado", int(c.estado)}, {"cancelado", c.cancelado}};
}
// Accepts an empty object too, giving a receipt without items or payments, with zero amounts and
// state 0.
Cupom cupom(const QJsonObject& o) {
    Cupom c;
    c.coo = o["coo"].toInt();
    c.ccf = o["ccf"].toInt();
    c.abertura = dt(o["abertura"]);
    c.documento = o["documento"].toString();
    c.nome = o["nome"].toString();
    c.endereco = o["endereco"].toString();
    for (const QJsonValue& v : o["itens"].toArray()) {
        Item i;
        i.numero = v["numero"].toInt();
        i.codigo = v["codigo"].toString();
        i.descricao = v["descricao"].toString();
        i.unidade = v["unidade"].toString();
        i.aliquota = v["aliquota"].toString();
        i.quantidade = n(v["quantidade"]);
        i.precoUnitario = n(v["precoUnitario"]);
        i.desconto = n(v["desconto"]);
        i.total = n(v["total"]);
        i.cancelado = v["cancelado"].toBool();
        c.itens << i;
    }
    c.desconto = n(o["desconto"]);
    c.acrescimo = n(o["acrescimo"]);
    // `forma` is an index into the memory's payment forms. It cannot be checked here, where those
    // are not known; lerMemoria does it once both lists are loaded.
    for (const QJsonValue& v : o["pagamentos"].toArray())
        c.pagamentos << Pagamento{v["forma"].toInt(), n(v["valor"]), v["vinculadosEmitidos"].toInt()};
    // Clamped before the cast so that a damaged number cannot produce a value outside the
    // enumeration: 7 becomes 3 and -1 becomes 0.
    c.estado = EstadoCupom(qBound(0, o["estado"].toInt(), 3));
    c.cancelado = o["cancelado"].toBool();
    return c;
}

} // namespace

// Writes the complete memory each time, including all reductions, so the file and the cost of a
// save grow with their number. False means that nothing was replaced and the previous file is
// still the valid one.
bool salvarMemoria(const QString& arquivo, const Memoria& m) {
    QJsonObject id{{"numeroSerie", m.id.numeroSerie}, {"numeroSerieMF", m.id.numeroSerieMF},
                   {"marca", m.id.marca}, {"modelo", m.id.modelo}, {"tipo", m.id.tipo},
                   {"firmware", m.id.firmware}, {"mfAdicional", m.id.mfAdicional},
                   {"numeroUsuario", m.id.numeroUsuario}, {"gravacaoUsuario", dt(m.id.gravacaoUsuario)},
                   {"gravacaoSoftwareBasico", dt(m.id.gravacaoSoftwareBasico)}, {"loja", m.id.loja},
                   {"caixa", m.id.caixa}, {"simboloMoeda", m.id.simboloMoeda},
                   {"cliche", QJsonArray::fromStringList(m.id.cliche)}};
    QJsonObject c{{"coo", m.contadores.coo}, {"ccf", m.contadores.ccf}, {"gnf", m.contadores.gnf},
                  {"grg", m.contadores.grg}, {"cdc", m.contadores.cdc}, {"crz", m.contadores.crz},
                  {"cro", m.contadores.cro}, {"cfd", m.contadores.cfd}};
    QJsonArray formas;
    for (const FormaPagamento& f : m.formas)
        formas << QJsonObject{{"nome", f.nome}, {"vinculado", f.vinculado},
                              {"acumuladoDia", n(f.acumuladoDia)}, {"ultimoCupom", n(f.ultimoCupom)}};
    QJsonArray reducoes;
    // Each reduction carries its own copy of the totals and of the rate table, so programming
    // other rates later does not alter what past days report.
    for (const ReducaoZ& z : m.reducoes)
        reducoes << QJsonObject{{"crz", z.crz}, {"coo", z.coo}, {"cro", z.cro}, {"cfd", z.cfd},
                                {"dataMovimento", dd(z.dataMovimento)}, {"dataHora", dt(z.dataHora)},
                                {"grandeTotalInicial", n(z.grandeTotalInicial)},
                                {"grandeTotalFinal", n(z.grandeTotalFinal)}, {"vendaBruta", n(z.vendaBruta)},
                                {"totais", js(z.totais)}, {"aliquotas", js(z.aliquotas)}};
    // `versao` has to equal the number lerMemoria tests for; raising it on one side only makes
    // saved files unreadable.
    const QJsonObject raiz{{"versao", 1},
                           {"identificacao", id},
                           {"contadores", c},
                           {"dia", js(m.dia)},
                           {"aliquotas", js(m.aliquotas)},
                           {"formas", formas},
                           {"cupom", js(m.cupom)},
                           {"reducoes", reducoes},
                           {"grandeTotal", n(m.grandeTotal)},
                           {"grandeTotalInicioDia", n(m.grandeTotalInicioDia)},
                           {"dataMovimento", dd(m.dataMovimento)},
                           {"ultimoDocumento", dt(m.ultimoDocumento)},
                           {"capacidadeReducoes", m.capacidadeReducoes},
                           {"deslocamentoRelogio", n(m.deslocamentoRelogio)},
                           {"horarioVerao", m.horarioVerao},
                           {"documentoAberto", int(m.documentoAberto)},
                           {"documentosAposCupom", m.documentosAposCupom}};
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not tested here because QSaveFile remembers a write error: commit
    // then discards the temporary file and returns false.
    f.write(QJsonDocument(raiz).toJson(QJsonDocument::Indented));
    return f.commit();
}

// Gives nothing for a file that cannot be opened, is not valid JSON, has another version or holds
// an inconsistent receipt. The caller gets the same answer in all these cases and cannot tell a
// first start from a damaged file.
std::optional<Memoria> lerMemoria(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    // The order matters: the version is looked up only after the document is known to have parsed
    // and to be an object. A missing version reads as 0 and is refused.
    if (erro.error != QJsonParseError::NoError || !doc.isObject() || doc["versao"].toInt() != 1)
        return std::nullopt;
    const QJsonObject o = doc.object();
    Memoria m;
    const QJsonObject id = o["identificacao"].toObject();
    m.id.numeroSerie = id["numeroSerie"].toString();
    m.id.numeroSerieMF = id["numeroSerieMF"].toString();
    m.id.marca = id["marca"].toString();
    m.id.modelo = id["modelo"].toString();
    m.id.tipo = id["tipo"].toString();
    m.id.firmware = id["firmware"].toString();
    m.id.mfAdicional = id["mfAdicional"].toString();
    m.id.numeroUsuario = id["numeroUsuario"].toInt();
    m.id.gravacaoUsuario = dt(id["gravacaoUsuario"]);
    m.id.gravacaoSoftwareBasico = dt(id["gravacaoSoftwareBasico"]);
    m.id.loja = id["loja"].toInt();
    m.id.caixa = id["caixa"].toInt();
    m.id.simboloMoeda = id["simboloMoeda"].toString();
    for (const QJsonValue& v : id["cliche"].toArray())
        m.id.cliche << v.toString();
    const QJsonObject c = o["contadores"].toObject();
    m.contadores.coo = c["coo"].toInt();
    m.contadores.ccf = c["ccf"].toInt();
    m.contadores.gnf = c["gnf"].toInt();
    m.contadores.grg = c["grg"].toInt();
    m.contadores.cdc = c["cdc"].toInt();
    m.contadores.crz = c["crz"].toInt();
    m.contadores.cro = c["cro"].toInt();
    m.contadores.cfd = c["cfd"].toInt();
    m.dia = totais(o["dia"].toObject());
    m.aliquotas = aliquotas(o["aliquotas"]);
    // The order of the forms is kept, since the payments of the receipt refer to them by position.
    for (const QJsonValue& v : o["formas"].toArray()) {
        FormaPagamento fp;
        fp.nome = v["nome"].toString();
        fp.vinculado = v["vinculado"].toBool();
        fp.acumuladoDia = n(v["acumuladoDia"]);
        fp.ultimoCupom = n(v["ultimoCupom"]);
        m.formas << fp;
    }
    m.cupom = cupom(o["cupom"].toObject());
    for (const QJsonValue& v : o["reducoes"].toArray()) {
        ReducaoZ z;
        z.crz = v["crz"].toInt();
        z.coo = v["coo"].toInt();
        z.cro = v["cro"].toInt();
        z.cfd = v["cfd"].toInt();
        z.dataMovimento = dd(v["dataMovimento"]);
        z.dataHora = dt(v["dataHora"]);
        z.grandeTotalInicial = n(v["grandeTotalInicial"]);
        z.grandeTotalFinal = n(v["grandeTotalFinal"]);
        z.vendaBruta = n(v["vendaBruta"]);
        z.totais = totais(v["totais"].toObject());
        z.aliquotas = aliquotas(v["aliquotas"]);
        m.reducoes << z;
    }
    m.grandeTotal = n(o["grandeTotal"]);
    m.grandeTotalInicioDia = n(o["grandeTotalInicioDia"]);
    m.dataMovimento = dd(o["dataMovimento"]);
    m.ultimoDocumento = dt(o["ultimoDocumento"]);
    // A file without this key gets 2000, the same default as in Memoria; the two should be changed
    // together.
    m.capacidadeReducoes = o["capacidadeReducoes"].toInt(2000);
    m.deslocamentoRelogio = n(o["deslocamentoRelogio"]);
    m.horarioVerao = o["horarioVerao"].toBool();
    // Clamped like the receipt state, and stored by enumerator number too, so the order of
    // Documento is also fixed by the files.
    m.documentoAberto = Documento(qBound(0, o["documentoAberto"].toInt(), 3));
    // When the key is missing the count becomes large instead of 0, because 0 would allow the last
    // receipt to be cancelled or to get linked receipts.
    m.documentosAposCupom = o["documentosAposCupom"].toInt(1000000);
    // A receipt whose payments name forms that do not exist is damage, not data.
    for (const Pagamento& p : m.cupom.pagamentos)
        if (p.forma < 0 || p.forma >= m.formas.size())
            return std::nullopt;
    return m;
}

// A file that cannot be opened gives an empty Ini, in which every lookup returns an empty text;
// the caller is not told of the failure.
Ini Ini::ler(const QString& arquivo) {
    Ini ini;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return ini;
    QString secao;
    const QString texto = QString::fromUtf8(f.readAll());
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            // "[ Porta ]" becomes "porta". Keys found before the first heading belong to the
            // section with the empty name.
            secao = linha.mid(1, linha.size() - 2).trimmed().toLower();
            continue;
        }
        const int igual = linha.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign and lines with nothing before it.
        if (igual <= 0)
            continue;
        // The line break is a separator that cannot occur in either part, as the text was split at
        // it. Without it section "a" with key "bc" would collide with section "ab" and key "c".
        const QString chave = secao + QLatin1Char('\n') + linha.left(igual).trimmed().toLower();
        // The first occurrence of a repeated key wins. The value runs from the first equals sign
        // to the end of the line, so "a=b=c" gives "b=c", and a semicolon after the value stays
        // part of it.
        if (!ini.m_valores.contains(chave))
            ini.m_valores.insert(chave, linha.mid(igual + 1).trimmed());
    }
    return ini;
}

// Lower-cases its arguments to match the stored keys but does not trim them. A missing key and a
// key with an empty value both give an empty text.
QString Ini::valor(const QString& secao, const QString& chave) const {
    return m_valores.value(secao.toLower() + QLatin1Char('\n') + chave.toLower());
}

} // namespace ecfvirtual
