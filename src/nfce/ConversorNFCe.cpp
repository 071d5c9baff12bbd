/*
 * Turns a note given field by field into the unsigned XML of an NFC-e, checked against a catalogue
 * of fields and groups. Calls follow an order: NovaNota, then SetCampo for the note's fields, with
 * items between NovoItem and FechaItem and payments between IncluirParte and SalvarParte, and
 * FechaNota last. SetCampo normalises each value and files it under the note, the open item or the
 * open payment. FechaNota composes the access key, lets Montador build a tree in schema order and
 * writes it as text. Mistakes in the data are collected and thrown together by FechaNota, while a
 * call without an open note throws at once.
 */
#include "nfce/ConversorNFCe.h"

#include "nfce/CatalogoNFCe.h"
#include "nfce/ComponenteNFCe.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

namespace lumivo {

using nfce::Campo;
using nfce::Catalogo;
using nfce::Escopo;
using nfce::Forma;
using nfce::Grupo;
using nfce::Membro;

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// What the authority requires of every note issued in homologation.
const QString kProdutoHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kDestinatarioHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The same name_ID form that SetCampo takes, such as tpEmis_B22, so an error text names the field
// as the caller wrote it.
QString rotulo(const Campo& c) { return c.nome + u'_' + c.id; }

// Accepts only ASCII digits, unlike QChar::isDigit. An empty text passes, so callers must rule out
// emptiness where it matters.
bool soDigitos(QStringView t) {
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// The value as it goes into the XML, or an error text. Blank values are absent values.
struct Normalizado {
    // Both texts empty means the value is absent, which is no error here; whether the field was
    // required is decided later by Montador.
    QString valor;
    QString erro;
};

// Leading zeros off, one kept.
QStringView semZerosAEsquerda(QStringView t) {
    while (t.size() > 1 && t.front() == u'0')
        t = t.mid(1);
    return t;
}

// Trims the value and brings it to the form its field demands. Lengths are measured on the trimmed
// text, and nothing is rounded or cut except zeros that carry no value.
Normalizado normaliza(const Campo& c, QStringView bruto) {
    const QStringView v = bruto.trimmed();
    if (v.isEmpty())
        return {};
    switch (c.forma) {
    // Refuses control characters, line breaks and tabs included, and anything beyond Latin-1, such
    // as the euro sign U+20AC. The direct writer relies on this range.
    case Forma::Texto: {
        for (const QChar ch : v)
            if (ch.unicode() < 0x20 || ch.unicode() > 0xFF || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0))
                return {{}, QStringLiteral("caractere não permitido na NF-e (\"%1\")").arg(ch)};
        if (v.size() > c.tamMax)
            return {{}, QStringLiteral("texto com %1 caracteres; o máximo é %2").arg(v.size()).arg(c.tamMax)};
        if (v.size() < c.tamMin)
            return {{}, QStringLiteral("texto com %1 caracteres; o mínimo é %2").arg(v.size()).arg(c.tamMin)};
        return {v.toString(), {}};
    }
    // Leading zeros are kept and count towards the length, since these are codes rather than
    // quantities.
    case Forma::Digitos:
        if (!soDigitos(v) || v.size() < c.tamMin || v.size() > c.tamMax)
            return {{}, c.tamMin == c.tamMax
                            ? QStringLiteral("\"%1\" não tem %2 algarismos").arg(v).arg(c.tamMax)
                            : QStringLiteral("\"%1\" não tem de %2 a %3 algarismos").arg(v).arg(c.tamMin).arg(c.tamMax)};
        return {v.toString(), {}};
    case Forma::Inteiro: {
        if (!soDigitos(v))
            return {{}, QStringLiteral("\"%1\" não é um número inteiro").arg(v)};
        // Zeros come off before the length check, so "007" passes as "7" even where a single digit
        // is the most allowed.
        const QStringView n = semZerosAEsquerda(v);
        if (n.size() > c.tamMax)
            return {{}, QStringLiteral("\"%1\" tem mais de %2 algarismos").arg(v).arg(c.tamMax)};
        return {n.toString(), {}};
    }
    case Forma::Decimal: {
        // Digits, optionally a point and more digits.
        const qsizetype ponto = v.indexOf(u'.');
        // The point needs digits on both sides: ".5" and "5." are refused, as are signs and a
        // decimal comma.
        QStringView inteira = ponto < 0 ? v : v.left(ponto);
        QStringView fracao = ponto < 0 ? QStringView() : v.mid(ponto + 1);
        if (inteira.isEmpty() || !soDigitos(inteira) || (ponto >= 0 && (fracao.isEmpty() || !soDigitos(fracao))))
            return {{}, QStringLiteral("\"%1\" não é um valor numérico (use ponto como separador decimal)").arg(v)};
        inteira = semZerosAEsquerda(inteira);
        if (inteira.size() > c.inteiros)
            return {{}, QStringLiteral("\"%1\" tem mais de %2 algarismos inteiros").arg(v).arg(c.inteiros)};
        // Only surplus zeros are removed. With at most two decimals "1.500" becomes "1.50", while
        // "1.505" is refused rather than rounded.
        while (fracao.size() > c.decMax && fracao.back() == u'0')
            fracao.chop(1);
        if (fracao.size() > c.decMax)
            return {{}, QStringLiteral("\"%1\" tem mais de %2 casas decimais").arg(v).arg(c.decMax)};
        // Short fractions are filled up to the minimum: with decMin 2, "5" gives two places and
        // leaves as "5.00", and "5.1" as "5.10".
        const qsizetype casas = std::max<qsizetype>(fracao.size(), c.decMin);
        if (c.semZero && inteira == u"0" && fracao.count(u'0') == fracao.size())
            return {}; // the schema takes no zero here: a zero amount is no amount
        if (casas == 0)
            return {inteira.toString(), {}};
        QString r;
        r.reserve(inteira.size() + 1 + casas);
        r.append(inteira).append(u'.').append(fracao);
        // The fraction may be shorter than the places wanted; resizing to whole part, point and
        // places fills the gap with zeros.
        r.resize(inteira.size() + 1 + casas, u'0');
        return {r, {}};
    }
    // The pattern fixes the shape, with the zone offset required, and the parse then rejects
    // impossible dates such as 2024-02-30, which the pattern alone would let through.
    case Forma::DataHora: {
        static const QRegularExpression forma(
            QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}$"));
        const QString t = v.toString();
        if (!forma.match(t).hasMatch() || !QDateTime::fromString(t, Qt::ISODate).isValid())
            return {{}, QStringLiteral("\"%1\" não é data e hora no formato aaaa-mm-ddThh:mm:ss-03:00").arg(v)};
        return {t, {}};
    }
    }
    return {v.toString(), {}};
}

// A tree of the note before it is written out.
struct Elemento {
    // Attributes are a list and not a map because their order is the order in the XML. Text is
    // written before the children.
    QString nome;
    QList<std::pair<QString, QString>> atributos;
    QString texto;
    std::vector<Elemento> filhos;
};

// The slower road, used when Escritor declines a value. It must walk the tree in the same order as
// Escritor::escreve.
void escreve(QXmlStreamWriter& w, const Elemento& e) {
    w.writeStartElement(e.nome);
    for (const auto& [nome, valor] : e.atributos)
        w.writeAttribute(nome, valor);
    if (!e.texto.isEmpty())
        w.writeCharacters(e.texto);
    for (const Elemento& f : e.filhos)
        escreve(w, f);
    w.writeEndElement();
}

// The note's text as QXmlStreamWriter writes it (no formatting, the default namespace on the
// root), written directly: the writer's own bookkeeping was a tenth of a note's time. Values
// reach here in the Latin-1 range without control characters; anything else goes the writer's
// way, so the bytes never depend on which road was taken.
class Escritor {
public:
    // Returns false at the first value it will not write, leaving a partial text behind; the
    // caller must then discard that text and start over.
    bool escreve(const Elemento& e) {
        m_texto += u'<';
        m_texto += e.nome;
        for (const auto& [nome, valor] : e.atributos) {
            m_texto += u' ';
            m_texto += nome;
            m_texto += u"=\"";
            if (!escapa(valor))
                return false;
            m_texto += u'"';
        }
        // An element with neither text nor children takes the short form, as QXmlStreamWriter does
        // when an element ends straight after its start.
        if (e.texto.isEmpty() && e.filhos.empty()) {
            m_texto += u"/>";
            return true;
        }
        m_texto += u'>';
        if (!escapa(e.texto))
            return false;
        for (const Elemento& f : e.filhos)
            if (!escreve(f))
                return false;
        m_texto += u"</";
        m_texto += e.nome;
        m_texto += u'>';
        return true;
    }
    QString& texto() { return m_texto; }

private:
    // Runs of plain characters go in whole.
    bool escapa(const QString& t) {
        // The pointer corrido marks where the pending plain run begins. For A&B the run "A" is
        // appended at the ampersand, then its entity, and "B" goes in after the loop.
        const QChar* const inicio = t.constData();
        const QChar* corrido = inicio;
        for (const QChar* c = inicio, *fim = inicio + t.size(); c != fim; ++c) {
            const char16_t u = c->unicode();
            // Checked before anything is replaced, so a character outside the range sends the
            // whole note to the other writer instead of being altered.
            if (u < 0x20 || u > 0xFF)
                return false;
            // Attributes and element text share this table, so the quote is escaped in both
            // places.
            const char16_t* troca = u == u'<'   ? u"&lt;"
                                    : u == u'>' ? u"&gt;"
                                    : u == u'&' ? u"&amp;"
                                    : u == u'"' ? u"&quot;"
                                                : nullptr;
            if (!troca)
                continue;
            m_texto.append(corrido, c - corrido);
            m_texto += troca;
            corrido = c + 1;
        }
        m_texto.append(corrido, inicio + t.size() - corrido);
        return true;
    }
    QString m_texto;
};

// The root carries the namespace and the elements below inherit it, so their names go out without
// a prefix. If the direct road fails, the text is built again from the start in a separate string.
QString textoDaNota(const Elemento& infNFe) {
    Escritor e;
    // Room reserved up front spares repeated growth while small pieces are appended; it is no
    // limit on the size.
    e.texto().reserve(16 * 1024);
    e.texto() += u"<NFe xmlns=\"";
    e.texto() += kNamespaceNFe;
    e.texto() += u"\">";
    if (e.escreve(infNFe)) {
        e.texto() += u"</NFe>";
        return std::move(e.texto());
    }
    QString xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("NFe"));
    w.writeDefaultNamespace(kNamespaceNFe);
    escreve(w, infNFe);
    w.writeEndElement();
    return xml;
}

// Builds the tree group by group in schema order, from the values of the note, the current
// item and the current payment; marks each field it placed and collects what is wrong.
class Montador {
public:
    using Valores = ConversorNFCe::Valores;

    // The note, items, payments and error list are held by reference and must outlive the builder;
    // errors found here land directly in the caller's list.
    Montador(const Valores& nota, const std::vector<Valores>& itens, const std::vector<Valores>& pagamentos,
             QStringList& erros)
        : m_nota(nota), m_itens(itens), m_pagamentos(pagamentos), m_erros(erros) {
        const auto n = static_cast<std::size_t>(Catalogo::instancia().ids().size());
        // One mark per catalogue field, because the marks are addressed by Campo::indice.
        for (Usados* u : {&m_usadosNota, &m_usadosItem, &m_usadosPagamento})
            u->assign(n, false);
    }

    std::optional<Elemento> nota() {
        std::optional<Elemento> e = grupo(QStringLiteral("infNFe"), true);
        // Leftovers of the note can be judged only after the whole tree was walked, since any
        // group may still take a field. Items and payments get the same check in repetido.
        sobras(m_nota, m_usadosNota, {}, m_escolhidosNota);
        return e;
    }

private:
    // Which catalogue fields a group took, by their position in the catalogue.
    using Usados = std::vector<bool>;

    // An item field read while no item is current falls back to the note's values. SetCampo never
    // files it there, so it simply reads as absent.
    const Valores& valores(Escopo escopo) const {
        if (escopo == Escopo::Item && m_item)
            return *m_item;
        if (escopo == Escopo::Pagamento && m_pagamento)
            return *m_pagamento;
        return m_nota;
    }
    // Must choose by the same rule as valores; otherwise a field would be read from one place and
    // marked as used in another.
    Usados& usados(Escopo escopo) {
        if (escopo == Escopo::Item && m_item)
            return m_usadosItem;
        if (escopo == Escopo::Pagamento && m_pagamento)
            return m_usadosPagamento;
        return m_usadosNota;
    }
    QString valor(const Campo* c) const { return c ? valores(c->escopo).value(c->id) : QString(); }
    QString valor(const QString& id) const { return valor(Catalogo::instancia().campo(id)); }
    bool tem(const QString& id) const { return !valor(id).isEmpty(); }
    // Marks the field whether or not it has a value. That does no harm, because sobras looks at
    // informed fields alone.
    void usa(const Campo* c) {
        if (c)
            usados(c->escopo)[static_cast<std::size_t>(c->indice)] = true;
    }
    void usa(const QString& id) { usa(Catalogo::instancia().campo(id)); }
    // Where the builder stands, for the error texts alone.
    QString onde() const {
        // Items are named by their given number H02 and not by position, as FechaNota has sorted
        // them before this runs.
        if (m_item)
            return QStringLiteral(" (item %1)").arg(m_item->value(QStringLiteral("H02")));
        if (m_pagamento)
            return QStringLiteral(" (pagamento %1)").arg(m_numeroPagamento);
        return {};
    }
    QString nomeDe(const QString& id) const {
        const Campo* c = Catalogo::instancia().campo(id);
        return c ? rotulo(*c) + onde() : id;
    }
    QString nomesDe(const QStringList& ids, const QString& separador) const {
        QStringList nomes;
        for (const QString& id : ids)
            nomes << nomeDe(id);
        return nomes.join(separador);
    }
    void erro(const QString& texto) { m_erros << texto; }

    // Whether an optional group goes out: some required member carries a value, or, for a group
    // without required members, any member does.
    bool temConteudo(const Grupo& g) const {
        // A group made of variants counts as filled once one of its selector fields has a value;
        // the fields of the variants themselves are not consulted.
        if (!g.variantes.empty()) {
            for (const nfce::Variante& v : g.variantes)
                if (tem(v.seletor))
                    return true;
            return false;
        }
        bool haObrigatorio = false;
        for (const Membro& m : g.membros) {
            if (m.opcional)
                continue;
            haObrigatorio = true;
            if (membroTemValor(m))
                return true;
        }
        // Values found only in optional members do not bring the group out. In that case consome
        // marks those fields as taken, so sobras does not report them.
        if (haObrigatorio)
            return false;
        for (const Membro& m : g.membros)
            if (membroTemValor(m))
                return true;
        return false;
    }
    bool membroTemValor(const Membro& m) const {
        switch (m.tipo) {
        case Membro::Tipo::Grupo: {
            const Grupo* g = Catalogo::instancia().grupo(m.ids.front());
            return g && temConteudo(*g);
        }
        case Membro::Tipo::Sequencia:
            return std::any_of(m.filhos.begin(), m.filhos.end(), [this](const Membro& f) { return membroTemValor(f); });
        // Lists of items or payments never decide whether an optional group appears.
        case Membro::Tipo::Repetido:
            return false;
        default:
            return std::any_of(m.ids.begin(), m.ids.end(), [this](const QString& id) { return tem(id); });
        }
    }
    // An omitted group takes its fields with it.
    void consome(const Grupo& g) {
        for (const Membro& m : g.membros)
            consome(m);
        // Only the selectors are marked for a group of variants. A field that belongs to one of
        // the variants stays unmarked, so its value is reported when no selector was given.
        for (const nfce::Variante& v : g.variantes)
            usa(v.seletor);
    }
    void consome(const Membro& m) {
        if (m.tipo == Membro::Tipo::Grupo) {
            if (const Grupo* g = Catalogo::instancia().grupo(m.ids.front()))
                consome(*g);
        } else if (m.tipo == Membro::Tipo::Sequencia) {
            for (const Membro& f : m.filhos)
                consome(f);
        } else if (m.tipo != Membro::Tipo::Repetido) {
            for (const QString& id : m.ids)
                usa(id);
        }
    }

    // Gives nothing for an unknown tag, for an optional group without content, or when no variant
    // can be chosen. A required group goes out even when empty, so that its missing members are
    // each reported.
    std::optional<Elemento> grupo(const QString& tag, bool obrigatorio) {
        const Grupo* g = Catalogo::instancia().grupo(tag);
        if (!g)
            return std::nullopt;
        if (!g->variantes.empty())
            return variante(*g, obrigatorio);
        if (!obrigatorio && !temConteudo(*g)) {
            consome(*g);
            return std::nullopt;
        }
        Elemento e{tag, {}, {}, {}};
        e.filhos.reserve(g->membros.size());
        for (const Membro& m : g->membros)
            membro(m, e);
        return e;
    }

    // Picks the one subgroup whose selector field and code match, and wraps it in the outer
    // group's element. Exactly one selector may carry a value.
    std::optional<Elemento> variante(const Grupo& g, bool obrigatorio) {
        QStringList seletores;
        // Several variants can share a selector and differ in their codes, so each selector is
        // listed once; repeated names would look like several informed fields.
        for (const nfce::Variante& v : g.variantes)
            if (!seletores.contains(v.seletor))
                seletores << v.seletor;
        QStringList dados;
        for (const QString& s : seletores) {
            usa(s);
            if (tem(s))
                dados << s;
        }
        if (dados.isEmpty()) {
            if (obrigatorio)
                erro(QStringLiteral("%1: campo obrigatório não informado").arg(nomesDe(seletores, QStringLiteral(" ou "))));
            return std::nullopt;
        }
        if (dados.size() > 1) {
            erro(QStringLiteral("%1: informe só um destes campos").arg(nomesDe(seletores, QStringLiteral(", "))));
            return std::nullopt;
        }
        const QString codigo = valor(dados.front());
        for (const nfce::Variante& v : g.variantes) {
            // The first variant in catalogue order that has this selector and lists the code wins.
            if (v.seletor != dados.front() || !v.valores.contains(codigo))
                continue;
            // Built as required: once the code is given, the fields its group demands must be
            // there too.
            std::optional<Elemento> sub = grupo(v.grupo, true);
            if (!sub)
                return std::nullopt;
            // Remembered for the error texts of sobras, which name the groups chosen beside a
            // field that fits none of them.
            escolhidos() << v.grupo;
            return Elemento{g.tag, {}, {}, {std::move(*sub)}};
        }
        erro(QStringLiteral("%1: código \"%2\" não atendido pelo componente").arg(nomeDe(dados.front()), codigo));
        consome(g);
        return std::nullopt;
    }

    QStringList& escolhidos() {
        return m_item ? m_escolhidosItem : m_escolhidosNota;
    }

    void membro(const Membro& m, Elemento& e) {
        const Catalogo& cat = Catalogo::instancia();
        switch (m.tipo) {
        case Membro::Tipo::Campo:
        case Membro::Tipo::Atributo: {
            const QString& id = m.ids.front();
            const Campo* c = cat.campo(id);
            // Marked before the value is looked at, so the field counts as handled on either way
            // out of this case.
            usa(c);
            QString v = valor(c);
            if (v.isEmpty()) {
                if (!m.opcional)
                    erro(QStringLiteral("%1: campo obrigatório não informado").arg(nomeDe(id)));
                return;
            }
            if (m.tipo == Membro::Tipo::Atributo)
                e.atributos.append({c->nome, std::move(v)});
            else
                e.filhos.push_back(Elemento{c->nome, {}, std::move(v), {}});
            return;
        }
        case Membro::Tipo::Grupo:
            if (std::optional<Elemento> sub = grupo(m.ids.front(), !m.opcional))
                e.filhos.push_back(std::move(*sub));
            return;
        case Membro::Tipo::Sequencia:
            // All or nothing: with no value in the run it is skipped in silence, but one value
            // makes the required members of the run compulsory.
            if (!membroTemValor(m)) {
                consome(m);
                return;
            }
            for (const Membro& f : m.filhos)
                membro(f, e);
            return;
        case Membro::Tipo::Escolha: {
            const Campo* escolhido = nullptr;
            QString valorEscolhido;
            int informados = 0;
            for (const QString& id : m.ids) {
                const Campo* c = cat.campo(id);
                // Each alternative is marked, including the surplus ones, so that two informed
                // fields give the one error below and are not named again by sobras.
                usa(c);
                if (QString v = valor(c); !v.isEmpty()) {
                    if (++informados == 1) {
                        escolhido = c;
                        valorEscolhido = std::move(v);
                    }
                }
            }
            if (informados > 1)
                erro(QStringLiteral("%1: informe só um destes campos").arg(nomesDe(m.ids, QStringLiteral(", "))));
            else if (informados == 0 && !m.opcional)
                erro(QStringLiteral("%1: campo obrigatório não informado").arg(nomesDe(m.ids, QStringLiteral(" ou "))));
            else if (informados == 1)
                e.filhos.push_back(Elemento{escolhido->nome, {}, std::move(valorEscolhido), {}});
            return;
        }
        case Membro::Tipo::Repetido:
            repetido(m.ids.front(), e);
            return;
        }
    }

    // Walks the items for the tag det and the payments for any other tag, building one element per
    // entry.
    void repetido(const QString& tag, Elemento& pai) {
        const bool itens = tag == u"det";
        const std::vector<Valores>& lista = itens ? m_itens : m_pagamentos;
        if (lista.empty()) {
            erro(itens ? QStringLiteral("Nota sem itens: nenhum item informado (NovoItem/FechaItem).")
                       : QStringLiteral("Nota sem pagamentos: nenhum grupo de pagamento informado (IncluirParte \"YA\")."));
            return;
        }
        pai.filhos.reserve(pai.filhos.size() + lista.size());
        // The current entry is set for the length of one pass and cleared at the end, because
        // valores, usados and onde all depend on it.
        for (std::size_t i = 0; i < lista.size(); ++i) {
            (itens ? m_item : m_pagamento) = &lista[i];
            m_numeroPagamento = itens ? 0 : i + 1;
            Usados& usadosAqui = itens ? m_usadosItem : m_usadosPagamento;
            // Marks start afresh for each entry; otherwise a field used by the first item would
            // hide the same field left over in the second.
            std::fill(usadosAqui.begin(), usadosAqui.end(), false);
            m_escolhidosItem.clear();
            if (std::optional<Elemento> e = grupo(tag, true))
                pai.filhos.push_back(std::move(*e));
            // Runs while the entry is still current, since onde needs it to name the item or
            // payment.
            sobras(lista[i], usadosAqui, onde(), m_escolhidosItem);
            (itens ? m_item : m_pagamento) = nullptr;
        }
    }

    // A field with a value that found no place in the groups chosen is an error, never dropped;
    // named in catalogue order.
    void sobras(const Valores& v, const Usados& usadosAqui, const QString& onde, const QStringList& escolhidos) {
        const Catalogo& cat = Catalogo::instancia();
        std::vector<const Campo*> semLugar;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            const Campo* c = cat.campo(it.key());
            // An identifier missing from the catalogue is passed over, which also protects the
            // lookup by index.
            if (c && !it.value().isEmpty() && !usadosAqui[static_cast<std::size_t>(c->indice)])
                semLugar.push_back(c);
        }
        std::sort(semLugar.begin(), semLugar.end(), [](const Campo* a, const Campo* b) { return a->indice < b->indice; });
        for (const Campo* c : semLugar) {
            const QString grupos = escolhidos.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(escolhidos.join(u", "));
            erro(QStringLiteral("%1%2: campo sem lugar nos grupos escolhidos para a nota%3").arg(rotulo(*c), onde, grupos));
        }
    }

    const Valores& m_nota;
    const std::vector<Valores>& m_itens;
    const std::vector<Valores>& m_pagamentos;
    QStringList& m_erros;
    const Valores* m_item = nullptr;
    const Valores* m_pagamento = nullptr;
    std::size_t m_numeroPagamento = 0;
    Usados m_usadosNota, m_usadosItem, m_usadosPagamento;
    QStringList m_escolhidosNota, m_escolhidosItem;
};

} // namespace

// The number source handed to SorteiaCodigoNumerico for the random part of each key.
ConversorNFCe::ConversorNFCe() : m_fonte(nfce::FonteCodigoNumericoSistema()) {}

void ConversorNFCe::DefineVersaoEsquema(const QString& versao) {
    // Only the beginning is compared, so any suffix after PL_009 is accepted. A refused version
    // throws before the stored one is touched.
    if (!versao.trimmed().startsWith(QStringLiteral("PL_009")))
        throw ErroComponenteNFCe(
            QStringLiteral("Versão de esquema \"%1\" não suportada: o componente gera o leiaute 4.00 (PL_009).")
                .arg(versao));
    m_versaoEsquema = versao.trimmed();
}

// The path is only stored; nothing is opened or checked here.
void ConversorNFCe::DefineArquivoDataSets(const QString& arquivo) { m_arquivoDataSets = arquivo; }

// A call out of order is a mistake of the calling program, so it throws at once instead of joining
// the list of data errors.
void ConversorNFCe::exigeNota(const char* operacao) const {
    if (!m_notaAberta)
        throw ErroComponenteNFCe(QStringLiteral("%1 chamado sem NovaNota.").arg(QLatin1String(operacao)));
}

// Drops whatever the previous note left, finished or not, including its errors and XML, so nothing
// carries over.
void ConversorNFCe::NovaNota() {
    m_notaAberta = true;
    m_nota.clear();
    m_itens.clear();
    m_pagamentos.clear();
    m_itemAberto = false;
    m_parteAberta = false;
    m_erros.clear();
    m_xml.clear();
}

// For "tpEmis_B22=9" the equals sign is at 10 and the last underscore at 6, giving name tpEmis,
// identifier B22 and value 9. Problems are recorded and the call returns normally; they surface in
// FechaNota.
void ConversorNFCe::SetCampo(const QString& texto) {
    exigeNota("SetCampo");
    // The first equals sign separates, so the value may contain further ones.
    const qsizetype igual = texto.indexOf(u'=');
    const QStringView chave = igual < 0 ? QStringView(texto) : QStringView(texto).left(igual);
    const qsizetype sublinhado = chave.lastIndexOf(u'_');
    if (igual < 0 || sublinhado <= 0) {
        erro(QStringLiteral("\"%1\": campo fora da forma nome_ID=valor").arg(texto));
        return;
    }
    const QStringView nome = chave.left(sublinhado);
    const QString id = chave.mid(sublinhado + 1).toString();
    const Campo* c = Catalogo::instancia().campo(id);
    if (!c) {
        erro(QStringLiteral("%1: campo desconhecido").arg(chave));
        return;
    }
    // The identifier selects the field and the name only confirms it, in any letter case. A
    // mismatch is refused, as it shows that one of the two is mistaken.
    if (nome.compare(c->nome, Qt::CaseInsensitive) != 0) {
        erro(QStringLiteral("%1: o identificador %2 é do campo %3").arg(chave, id, rotulo(*c)));
        return;
    }
    // FechaNota composes these fields itself, so a value from outside would compete with the key.
    if (c->gerado) {
        erro(QStringLiteral("%1: composto pelo componente a cada nota; não pode ser informado").arg(chave));
        return;
    }
    Valores* destino = &m_nota;
    if (c->escopo == Escopo::Item) {
        if (!m_itemAberto) {
            erro(QStringLiteral("%1: campo de item fora de NovoItem/FechaItem").arg(chave));
            return;
        }
        // Values go straight into the last entry of the list; closing the item later only changes
        // the flag.
        destino = &m_itens.back();
    } else if (c->escopo == Escopo::Pagamento) {
        if (!m_parteAberta) {
            erro(QStringLiteral("%1: campo de pagamento fora de IncluirParte/SalvarParte \"YA\"").arg(chave));
            return;
        }
        destino = &m_pagamentos.back();
    }
    // Where the field is, for the error texts alone.
    const auto onde = [&] {
        if (c->escopo == Escopo::Item)
            return QStringLiteral(" (item %1)").arg(m_itens.size());
        if (c->escopo == Escopo::Pagamento)
            return QStringLiteral(" (pagamento %1)").arg(m_pagamentos.size());
        return QString();
    };
    const QStringView bruto = QStringView(texto).mid(igual + 1);
    Normalizado n = normaliza(*c, bruto);
    if (!n.erro.isEmpty()) {
        erro(QStringLiteral("%1%2: %3").arg(rotulo(*c), onde(), n.erro));
        // Kept as given, so that the field counts as informed: one error names it, not two.
        destino->insert(id, bruto.trimmed().toString());
        return;
    }
    // The first value stays. A blank one is stored too, so informing a field blank and then again
    // with a value is also a repetition.
    if (destino->contains(id)) {
        erro(QStringLiteral("%1%2: informado mais de uma vez").arg(rotulo(*c), onde()));
        return;
    }
    destino->insert(id, std::move(n.valor));
}

void ConversorNFCe::NovoItem() {
    exigeNota("NovoItem");
    if (m_itemAberto)
        erro(QStringLiteral("NovoItem sem FechaItem do item anterior."));
    if (m_parteAberta)
        erro(QStringLiteral("NovoItem dentro de um grupo de pagamento."));
    // A new item opens even after an error above, so the fields that follow have a place and do
    // not each raise an error of their own.
    m_itens.emplace_back();
    m_itemAberto = true;
}

void ConversorNFCe::FechaItem() {
    exigeNota("FechaItem");
    if (!m_itemAberto)
        erro(QStringLiteral("FechaItem sem NovoItem."));
    m_itemAberto = false;
}

// True only for the payment part, compared trimmed and in any letter case, so " ya " passes.
// Another name is recorded as an error and the caller does nothing more.
bool ConversorNFCe::partePagamento(const char* operacao, const QString& parte) {
    exigeNota(operacao);
    if (parte.trimmed().compare(QStringLiteral("YA"), Qt::CaseInsensitive) == 0)
        return true;
    erro(QStringLiteral("%1 \"%2\": parte desconhecida (só \"YA\", pagamento)").arg(QLatin1String(operacao), parte));
    return false;
}

void ConversorNFCe::IncluirParte(const QString& parte) {
    if (!partePagamento("IncluirParte", parte))
        return;
    if (m_parteAberta)
        erro(QStringLiteral("IncluirParte \"YA\" sem SalvarParte do pagamento anterior."));
    if (m_itemAberto)
        erro(QStringLiteral("IncluirParte \"YA\" dentro de um item."));
    m_pagamentos.emplace_back();
    m_parteAberta = true;
}

void ConversorNFCe::SalvarParte(const QString& parte) {
    if (!partePagamento("SalvarParte", parte))
        return;
    if (!m_parteAberta)
        erro(QStringLiteral("SalvarParte \"YA\" sem IncluirParte."));
    // The payment's values are already in m_pagamentos, so saving it amounts to closing it to
    // further fields.
    m_parteAberta = false;
}

// Works on copies of the fields and errors, so the collected note stays as given and a second call
// starts from the same data. Each call that has the parts for a key draws its random code anew.
void ConversorNFCe::FechaNota() {
    exigeNota("FechaNota");
    // Emptied first, so a failed call leaves no XML from an earlier one.
    m_xml.clear();
    QStringList erros = m_erros;
    if (m_itemAberto)
        erros << QStringLiteral("Item aberto sem FechaItem.");
    if (m_parteAberta)
        erros << QStringLiteral("Pagamento aberto sem SalvarParte \"YA\".");

    // Items go out by their numbers.
    std::vector<Valores> itens = m_itens;
    QSet<QString> numeros;
    for (const Valores& item : itens) {
        const QString n = item.value(QStringLiteral("H02"));
        // Items without a number are left out of this check, as a blank is not a repeated number.
        if (!n.isEmpty() && numeros.contains(n))
            erros << QStringLiteral("nItem_H02: item %1 informado mais de uma vez").arg(n);
        numeros.insert(n);
    }
    // Compared as numbers, so 10 follows 9. A blank or unreadable number counts as 0 and goes
    // first, and equal numbers keep the order in which they were given.
    std::stable_sort(itens.begin(), itens.end(), [](const Valores& a, const Valores& b) {
        return a.value(QStringLiteral("H02")).toInt() < b.value(QStringLiteral("H02")).toInt();
    });

    Valores nota = m_nota;
    if (nota.value(QStringLiteral("B24")) == u"2") {
        // Done after the sort, so the text lands on the item with the lowest number and not on the
        // first one informed.
        if (!itens.empty())
            itens.front().insert(QStringLiteral("I04"), kProdutoHomologacao);
        // The recipient's name is replaced only where one was given; a note without it stays
        // without it.
        if (!nota.value(QStringLiteral("E04")).isEmpty())
            nota.insert(QStringLiteral("E04"), kDestinatarioHomologacao);
    }
    if (nota.value(QStringLiteral("B22")) == u"9") {
        for (const char* id : {"B28", "B29"})
            if (nota.value(QLatin1String(id)).isEmpty())
                erros << QStringLiteral("%1: obrigatório na emissão em contingência (tpEmis_B22=9)")
                             .arg(rotulo(*Catalogo::instancia().campo(QLatin1String(id))));
    }

    // The key: random code and check digit composed here, per note.
    const QString nNF = nota.value(QStringLiteral("B08"));
    const QString dhEmi = nota.value(QStringLiteral("B09"));
    nfce::PartesChave partes;
    partes.cUF = nota.value(QStringLiteral("B02"));
    // For "2024-03-05T14:02:11-03:00" this takes "24" and "03", giving "2403". Fewer than seven
    // characters give no year and month, and so no key.
    partes.aamm = dhEmi.size() >= 7 ? dhEmi.mid(2, 2) + dhEmi.mid(5, 2) : QString();
    partes.emitente = nota.value(QStringLiteral("C02"));
    // C02a stands in as the issuer's identification when C02 is blank.
    if (partes.emitente.isEmpty())
        partes.emitente = nota.value(QStringLiteral("C02a"));
    partes.mod = nota.value(QStringLiteral("B06"));
    partes.serie = nota.value(QStringLiteral("B07"));
    partes.nNF = nNF;
    partes.tpEmis = nota.value(QStringLiteral("B22"));
    QString chave;
    const bool partesDadas = !partes.cUF.isEmpty() && !partes.aamm.isEmpty() && !partes.emitente.isEmpty() &&
                             !partes.mod.isEmpty() && !partes.serie.isEmpty() && !nNF.isEmpty() &&
                             !partes.tpEmis.isEmpty();
    // With a part missing no key is attempted, and the builder below still runs to collect the
    // errors of the fields.
    if (partesDadas) {
        partes.cNF = nfce::SorteiaCodigoNumerico(nNF.toLongLong(), m_fonte);
        chave = nfce::ComporChave(partes);
        // Both must be in the note before Montador reads it. The check digit is the last character
        // of the key.
        nota.insert(QStringLiteral("B03"), partes.cNF);
        nota.insert(QStringLiteral("B23"), chave.right(1));
    }

    Montador montador(nota, itens, m_pagamentos, erros);
    std::optional<Elemento> infNFe = montador.nota();
    if (!erros.isEmpty() || !infNFe || chave.isEmpty()) {
        // Covers the case where the builder found nothing wrong but there is still no key or no
        // tree, so the exception always carries a reason.
        if (erros.isEmpty())
            erros << QStringLiteral("Não foi possível compor a chave de acesso da nota.");
        erros.removeDuplicates();
        throw ErroComponenteNFCe(QStringLiteral("Erros na geração da NFC-e:\n") + erros.join(u'\n'), erros);
    }
    // The identifier is the key with "NFe" in front, placed ahead of the attributes taken from the
    // catalogue.
    infNFe->atributos.prepend({QStringLiteral("Id"), QStringLiteral("NFe") + chave});

    // Reached only without errors, so a filled m_xml belongs to a note that passed the checks
    // above.
    m_xml = textoDaNota(*infNFe);
}

} // namespace lumivo
