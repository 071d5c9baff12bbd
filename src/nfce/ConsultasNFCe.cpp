/*
 * Searches one till's NFC-e rows in Tb_Cupom by period and state, and keeps them in memory with
 * five money totals for the screen. Cmd_Pesquisar_Click checks the dates and fixes period and
 * state; leLista then reads the rows and calculaTotais sums them in the database, both through the
 * same condition. m_todas holds the rows read and m_visiveis the indexes shown, so the total
 * buttons narrow the list without a query, except the gross one, which reads it again. Form_Load
 * has to point both data sets at the server before a search.
 */
#include "nfce/ConsultasNFCe.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Ocupado.h"
#include "base/Relogio.h"

namespace lumivo {

namespace {

const QString Todas = QStringLiteral("TODAS");
// Ocorrencia is compared with these texts letter for letter, in the SQL and in the list filters,
// so they have to equal what the rows hold.
const QString Autorizado = QStringLiteral("Autorizado o uso da NF-e");
const QString CanceladaConsulta = QStringLiteral("CANCELADA");
const QString ContingenciaConsulta = QStringLiteral("CONTINGENCIA");
// mostra writes this very constant for a zero sum and semResultado compares against it, so the two
// must go on using the same text.
const QString ZeroMoeda = QStringLiteral("R$ 0,00");

// The stored state each choice lists; "TODAS" lists every one.
QString estadoDe(const QString& tipo) {
    // The keys repeat the entries of TiposEmissao exactly, down to the two spaces in "CANCELADAS
    // NA SEFAZ". A key that differs yields an empty state, and the search then lists all states.
    static const QHash<QString, QString> estados{
        {QStringLiteral("AUTORIZADAS NA SEFAZ"), Autorizado},
        {QStringLiteral("CANCELADAS  NA SEFAZ"), CanceladaConsulta},
        {QStringLiteral("EMISSÃO CONTINGENCIA"), ContingenciaConsulta},
        {QStringLiteral("INUTILIZADAS"), QStringLiteral("INUTILIZADA")},
    };
    return estados.value(tipo);
}

// A box's dd/mm/yyyy text as a date; nothing for prompt characters or an impossible day.
std::optional<QDate> dataDaCaixa(const QString& texto) {
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A date column may arrive as a date, a date with time or text. Of text the first ten characters
// count, tried as yyyy-MM-dd and then as dd/MM/yyyy: "05/03/2026 10:20" fails the first and is
// read by the second as 5 March. Null gives an invalid date.
QDate dataDe(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
}

QString textoDe(const QVariantMap& linha, const char* coluna) {
    const QVariant v = linha.value(QString::fromLatin1(coluna).toLower());
    return v.isNull() ? QString() : v.toString();
}

// Tells a null or absent column from an empty text, which textoDe returns alike. The name is
// lower-cased because leLista stores its keys so.
bool colunaNula(const QVariantMap& linha, const char* coluna) {
    const QVariant v = linha.value(QString::fromLatin1(coluna).toLower());
    return !v.isValid() || v.isNull();
}

} // namespace

QString TextoMoeda(Dinheiro valor) { return QStringLiteral("R$ ") + textoBrasil(valor); }

const QStringList& ConsultasNFCe::TiposEmissao() {
    static const QStringList tipos{Todas, QStringLiteral("AUTORIZADAS NA SEFAZ"), QStringLiteral("CANCELADAS  NA SEFAZ"),
                                   QStringLiteral("EMISSÃO CONTINGENCIA"), QStringLiteral("INUTILIZADAS")};
    return tipos;
}

const QVector<ConsultasNFCe::Coluna>& ConsultasNFCe::Colunas() {
    static const QVector<Coluna> colunas{
        {QStringLiteral("Número NFC-e"), QStringLiteral("CCF")},
        {QStringLiteral("Data emissão"), QStringLiteral("Data")},
        {QStringLiteral("Cliente"), QStringLiteral("DOC")},
        {QStringLiteral("Valor NFC-e"), QStringLiteral("Valor_Liquido")},
        {QStringLiteral("Chave NFC-e"), QStringLiteral("Chave_NFCe")},
        {QStringLiteral("NFC-e Status"), QStringLiteral("Ocorrencia")},
        {QStringLiteral("Protocolo Entrega"), QStringLiteral("Protocolo")},
        {QStringLiteral("Data Entrega"), QStringLiteral("Data_Entrega_NFCe")},
        {QStringLiteral("Protocolo CAN"), QStringLiteral("Protocolo_Cancelamento")},
        {QStringLiteral("Data CAN"), QStringLiteral("Data_Cancelamento")},
    };
    return colunas;
}

ConsultasNFCe::ConsultasNFCe(Contexto& ctx) : m_ctx(ctx) { Zera_Totais(); }

void ConsultasNFCe::Form_Load() {
    const FonteDados servidor = Funcoes_Genericas::FonteServidor(m_ctx);
    Ado_Consulta_NFCe.apontar(servidor);
    Ado_Totais_NFCe.apontar(servidor);
    m_legenda = QStringLiteral("0 NFC-e");
    const QString hoje = m_ctx.relogio->hoje().toString(QStringLiteral("dd/MM/yyyy"));
    Msk_Dt_Inicial = hoje;
    Msk_Dt_Final = hoje;
    Cmb_Tipo_Emissao = Todas;
    Zera_Totais();
    mudou();
}

void ConsultasNFCe::Zera_Totais() {
    m_ctx.g->SQL_Texto.clear();
    m_bruta = m_cancelamento = m_desconto = m_contingencia = m_liquida = ZeroMoeda;
}

void ConsultasNFCe::mudou() {
    if (aoMudar)
        aoMudar();
}

// Builds the WHERE part that list and totals share, so both cover the same rows, and fills the
// binds it names. m_periodo must be set, since it is read here without a test.
QString ConsultasNFCe::condicao(const QSqlDatabase& db, Parametros& binds, const QString& estado) const {
    // This till's rows: the number as the system formats it ("000") and as this terminal holds it.
    const QString caixa = m_ctx.g->NumeroCaixaECF.trimmed();
    const auto numero = digitosInteiro(caixa);
    binds[QStringLiteral(":cx")] = caixa;
    // Till "7" is searched as "7" and "007"; a till that is not a number is bound twice as it
    // stands.
    binds[QStringLiteral(":cx3")] = numero ? QStringLiteral("%1").arg(*numero, 3, 10, QLatin1Char('0')) : caixa;
    binds[QStringLiteral(":ini")] = m_periodo->inicial;
    binds[QStringLiteral(":fim")] = m_periodo->final_;
    QString sql = QStringLiteral("CX IN (:cx, :cx3) AND %1 BETWEEN :ini AND :fim").arg(Banco::comoData(db, QStringLiteral("Data")));
    if (!estado.isEmpty()) {
        sql += QStringLiteral(" AND Ocorrencia = :estado");
        binds[QStringLiteral(":estado")] = estado;
    }
    return sql;
}

// Reads the rows for the m_periodo and m_estado in force. The old rows are dropped once the query
// has succeeded; on false they are still there, and the callers clear them through falhaServidor.
bool ConsultasNFCe::leLista() {
    ErroBanco erro;
    const QSqlDatabase db = Ado_Consulta_NFCe.banco(&erro);
    if (!db.isOpen())
        return false;
    Parametros binds;
    // Newest day first, then the highest number of the day.
    m_ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM Tb_Cupom WHERE ") + condicao(db, binds, m_estado) +
                         QStringLiteral(" ORDER BY Data DESC, CCF DESC, CX");
    if (!Ado_Consulta_NFCe.abrir(m_ctx.g->SQL_Texto, binds))
        return false;
    m_todas.clear();
    m_visiveis.clear();
    const QStringList campos = Ado_Consulta_NFCe.campos();
    for (Ado_Consulta_NFCe.primeiro(); !Ado_Consulta_NFCe.eof(); Ado_Consulta_NFCe.proximo()) {
        QVariantMap linha;
        for (const QString& c : campos)
            linha.insert(c.toLower(), Ado_Consulta_NFCe.campo(c));
        m_visiveis << static_cast<int>(m_todas.size());
        m_todas << linha;
    }
    m_atual = m_visiveis.isEmpty() ? -1 : 0;
    return true;
}

bool ConsultasNFCe::calculaTotais(Dinheiro* bruta) {
    ErroBanco erro;
    const QSqlDatabase db = Ado_Totais_NFCe.banco(&erro);
    if (!db.isOpen())
        return false;
    Parametros binds;
    // Valor_Total_NFCe is already net of the discount: the gross adds it back, a Null discount
    // counting 0, and the net takes it off once.
    const QString sql =
        QStringLiteral("SELECT SUM(Valor_Total_NFCe + COALESCE(Valor_Desconto, 0)) AS Bruta, "
                       "SUM(CASE WHEN Ocorrencia = :cancelada THEN Valor_Total_NFCe END) AS Cancelada, "
                       "SUM(Valor_Desconto) AS Desconto, "
                       "SUM(CASE WHEN Ocorrencia = :contingencia THEN Valor_Total_NFCe END) AS Contingencia "
                       "FROM Tb_Cupom WHERE ") +
        condicao(db, binds, m_estado);
    binds[QStringLiteral(":cancelada")] = CanceladaConsulta;
    binds[QStringLiteral(":contingencia")] = ContingenciaConsulta;
    // A sum over no rows still gives one row, of nulls, which valor turns into zero.
    if (!Ado_Totais_NFCe.abrir(sql, binds) || Ado_Totais_NFCe.eof())
        return false;
    auto valor = [&](const char* coluna) {
        return Dinheiro::deVariant(Ado_Totais_NFCe.campo(QString::fromLatin1(coluna))).value_or(Dinheiro());
    };
    const bool todas = m_estado.isEmpty();
    const Dinheiro b = valor("Bruta");
    const Dinheiro c = todas || m_estado == CanceladaConsulta ? valor("Cancelada") : Dinheiro();
    const Dinheiro d = valor("Desconto");
    const Dinheiro k = todas || m_estado == ContingenciaConsulta ? valor("Contingencia") : Dinheiro();
    // A note of 90,00 after a discount of 10,00 and a cancelled one of 50,00 without discount give
    // gross 150,00, cancelled 50,00, discount 10,00 and net 90,00.
    const Dinheiro l = b - c - d;
    auto mostra = [](Dinheiro v) { return v.zero() ? ZeroMoeda : TextoMoeda(v); };
    m_bruta = mostra(b);
    m_cancelamento = mostra(c);
    m_desconto = mostra(d);
    m_contingencia = mostra(k);
    m_liquida = l > Dinheiro() ? TextoMoeda(l) : ZeroMoeda;
    *bruta = b;
    return true;
}

void ConsultasNFCe::falhaServidor() {
    // A silent or failing server leaves an empty list, never the rows of another period.
    m_todas.clear();
    // The empty state is announced through mudou before the message, so the old rows are already
    // gone from memory when it appears.
    m_visiveis.clear();
    m_atual = -1;
    m_legenda = QStringLiteral("0 NFC-e");
    m_framesHabilitados = false;
    Zera_Totais();
    mudou();
    m_ctx.msg->erro(QStringLiteral("Erro de comunicação com Servidor de Banco de Dados!"), m_ctx.g->TituloSistema);
}

// Zeroing the totals first makes semResultado hold back the total buttons if the dates are
// refused. A refusal leaves m_periodo and m_estado at the last accepted search.
void ConsultasNFCe::Cmd_Pesquisar_Click() {
    Zera_Totais();
    const auto ini = dataDaCaixa(Msk_Dt_Inicial);
    const auto fim = dataDaCaixa(Msk_Dt_Final);
    QString recusa;
    if (!ini || !fim)
        recusa = QStringLiteral("Datas Incorretas");
    else if (*ini > *fim)
        recusa = QStringLiteral("Data Inicial maior que Data Final");
    if (!recusa.isEmpty()) {
        mudou();
        m_ctx.msg->erro(recusa, m_ctx.g->TituloSistema);
        if (focar)
            focar(QStringLiteral("Msk_Dt_Inicial"));
        return;
    }
    m_dataInicialTexto = Msk_Dt_Inicial.trimmed();
    m_dataFinalTexto = Msk_Dt_Final.trimmed();
    // Period and state are fixed here, so that a later read by Cmd_Venda_Bruta_Click uses what was
    // searched and not what was typed in the boxes since.
    m_periodo = Periodo{*ini, *fim};
    m_estado = estadoDe(Cmb_Tipo_Emissao);
    if (!leLista()) {
        falhaServidor();
        return;
    }
    m_legenda = QStringLiteral("%1 NFC-e").arg(m_todas.size());
    m_framesHabilitados = !m_todas.isEmpty();
    mudou();
    if (m_todas.isEmpty())
        m_ctx.msg->aviso(QStringLiteral("Não foram encontrados registros para os filtros informados"),
                         QStringLiteral("Aviso"), Icone::Informacao);
    Dinheiro bruta;
    if (!calculaTotais(&bruta)) {
        falhaServidor();
        return;
    }
    mudou();
}

// Runs leCaixas before the search, so that whatever it sets in the boxes is what gets checked.
void ConsultasNFCe::pesquisar() {
    if (leCaixas)
        leCaixas();
    Cmd_Pesquisar_Click();
}

// The gross total stands for "a search was made and found something"; a list whose gross comes to
// zero is turned away as well.
bool ConsultasNFCe::semResultado() {
    if (m_bruta != ZeroMoeda)
        return false;
    m_ctx.msg->erro(QStringLiteral("Favor realizar nova consulta!"), QStringLiteral("Atenção"));
    return true;
}

// Each filter starts from m_todas, so filters replace one another instead of adding up. The
// parameter hides the member function condicao inside this body.
void ConsultasNFCe::filtra(const std::function<bool(const QVariantMap&)>& condicao) {
    m_visiveis.clear();
    for (int i = 0; i < m_todas.size(); ++i)
        if (condicao(m_todas[i]))
            m_visiveis << i;
    m_atual = m_visiveis.isEmpty() ? -1 : 0;
    mudou();
}

void ConsultasNFCe::Cmd_Venda_Bruta_Click() {
    if (semResultado() || !m_periodo)
        return;
    // The same query read anew: other tills and the actions may have changed the rows.
    if (!leLista())
        falhaServidor();
    mudou();
}

void ConsultasNFCe::Cmd_Cancelamentos_Click() {
    if (semResultado())
        return;
    filtra([](const QVariantMap& l) { return !textoDe(l, "Protocolo_Cancelamento").trimmed().isEmpty(); });
}

void ConsultasNFCe::Cmd_Contingencia_Click() {
    if (semResultado())
        return;
    filtra([](const QVariantMap& l) { return textoDe(l, "Ocorrencia") == ContingenciaConsulta; });
}

void ConsultasNFCe::Cmd_Venda_liquida_Click() {
    if (semResultado())
        return;
    // Ocorrencia alone is not enough: an authorised row that has a cancellation protocol is left
    // out.
    filtra([](const QVariantMap& l) {
        return textoDe(l, "Ocorrencia") == Autorizado && colunaNula(l, "Protocolo_Cancelamento");
    });
}

// linha counts within the visible rows and is mapped through m_visiveis. A position out of range
// and a null value both give an empty text.
QString ConsultasNFCe::celula(int linha, int coluna) const {
    if (linha < 0 || linha >= m_visiveis.size() || coluna < 0 || coluna >= Colunas().size())
        return {};
    const QVariantMap& l = m_todas[m_visiveis[linha]];
    const QString campo = Colunas()[coluna].campo.toLower();
    const QVariant v = l.value(campo);
    if (!v.isValid() || v.isNull())
        return {};
    if (campo == QLatin1String("ccf")) {
        // Number 1234 is shown as "000000001234"; text that is not a number stays as stored.
        const auto n = digitosInteiro(v.toString().trimmed());
        return n ? QStringLiteral("%1").arg(*n, 12, 10, QLatin1Char('0')) : v.toString();
    }
    if (campo == QLatin1String("data"))
        return dataDe(v).toString(QStringLiteral("dd/MM/yyyy"));
    if (campo == QLatin1String("valor_liquido")) {
        const auto d = Dinheiro::deVariant(v);
        return d ? textoBrasil(*d, false) : QString();
    }
    return v.toString();
}

// A row outside the visible list becomes -1, no selection, and notaAtual then returns a
// default-built note.
void ConsultasNFCe::selecionaLinha(int linha) {
    m_atual = linha >= 0 && linha < m_visiveis.size() ? linha : -1;
}

// Runs the action if the guard on m_ocupada is free; otherwise it does nothing and returns false.
// True says that the action ran, not that it succeeded.
bool ConsultasNFCe::executa(const std::function<void()>& acao) {
    const Ocupado ocupado(m_ocupada);
    if (!ocupado.livre())
        return false;
    acao();
    return true;
}

NotaSelecionada ConsultasNFCe::nota(const QVariantMap& l) {
    NotaSelecionada n;
    n.valida = true;
    n.Cod_Cupom = l.value(QStringLiteral("cod_cupom")).toLongLong();
    n.CX = textoDe(l, "CX");
    n.S_Fiscal = textoDe(l, "S_Fiscal");
    n.COO = textoDe(l, "COO");
    n.CCF = textoDe(l, "CCF");
    n.Data = dataDe(l.value(QStringLiteral("data")));
    n.Chave_NFCe = textoDe(l, "Chave_NFCe");
    // A null protocol leaves the field as NotaSelecionada starts it.
    if (!colunaNula(l, "Protocolo"))
        n.Protocolo = textoDe(l, "Protocolo");
    n.Ocorrencia = textoDe(l, "Ocorrencia");
    n.Protocolo_Cancelamento = textoDe(l, "Protocolo_Cancelamento");
    n.Data_Cancelamento = textoDe(l, "Data_Cancelamento");
    n.Recibo = textoDe(l, "Recibo");
    // The amounts are stored without a fallback, so a missing value stays distinct from zero.
    n.Valor_Liquido = Dinheiro::deVariant(l.value(QStringLiteral("valor_liquido")));
    n.Valor_Total_NFCe = Dinheiro::deVariant(l.value(QStringLiteral("valor_total_nfce")));
    n.Nome = textoDe(l, "Nome");
    n.eMail_Danfe = textoDe(l, "eMail_Danfe");
    n.Doc = textoDe(l, "Doc");
    n.Status = l.value(QStringLiteral("status")).toInt();
    n.Tipo_Emissao = l.value(QStringLiteral("tipo_emissao")).toInt();
    return n;
}

NotaSelecionada ConsultasNFCe::notaAtual() const {
    if (m_atual < 0 || m_atual >= m_visiveis.size())
        return {};
    return nota(m_todas[m_visiveis[m_atual]]);
}

// Follows m_visiveis, so an active filter limits the notes, and they come in the order of the
// list.
QVector<NotaSelecionada> ConsultasNFCe::notasListadas() const {
    QVector<NotaSelecionada> r;
    for (int i : m_visiveis)
        r << nota(m_todas[i]);
    return r;
}

// Brings the rows in memory in line with a change to one note, without a new query. Keys are
// lower-cased like those of leLista. m_visiveis is untouched, so the row keeps its place until the
// next filter or search.
void ConsultasNFCe::atualizaLinha(qint64 codCupom, const QVariantMap& colunas) {
    for (QVariantMap& l : m_todas) {
        if (l.value(QStringLiteral("cod_cupom")).toLongLong() != codCupom)
            continue;
        for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
            l.insert(it.key().toLower(), it.value());
    }
    mudou();
}

void ConsultasNFCe::informacao(const QString& texto) {
    m_informacao = texto;
    mudou();
    if (pintar)
        pintar();
}

} // namespace lumivo
