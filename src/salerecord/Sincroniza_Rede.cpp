#include "salerecord/Sincroniza_Rede.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/EsperaPar.h"
#include "base/Exato.h"
#include "base/LimiteServidor.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/DriverECF.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Estoque_Servidor.h"
#include "salerecord/PedidosCupom.h"

#include <QCoreApplication>
#include <QMap>
#include <QThread>
#include <atomic>
#include <cmath>
#include <optional>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo::Sintegra {

namespace {

using CopiaServidor::LinhaServidor;
using CopiaServidor::paraServidor;
using CopiaServidor::Sql;
using CopiaServidor::insereLinhas;

QString texto(const QSqlRecord& r, const char* coluna) { return r.value(QLatin1String(coluna)).toString(); }

GanchoReplicacao& gancho() {
    static GanchoReplicacao g;
    return g;
}

void etapa(const char* nome) { etapaReplicacao(nome); }

// Columns copied as they stand (a Null as Null).
const char* const ColunasCupom[] = {
    "S_Fiscal", "CX", "COO", "Data", "Status", "Desconto_ST", "SubTotal", "Tp_Desc", "Acre_SubTotal", "Tp_Acre",
    "Valor_Liquido", "ID_Mov", "Nome", "Doc", "Hora", "MF", "Modelo", "Usuario", "Valor_Desconto",
    "Valor_Acrescimo", "CFOP_Descricao", "ID_Operacao", "Tipo_Emissao", "Base_Calculo_ICMS", "Valor_ICMS",
    "Base_Calculo_ICMS_ST", "Valor_ICMS_ST", "Valor_Frete", "Valor_Seguro", "Valor_II", "Valor_IPI", "Valor_PIS",
    "Valor_Cofins", "Valor_Outras_Despesas", "Valor_Total_NFCe", "Valor_Total_Tributos", "ID_Frete",
    "ID_Pagamento", "ID_Pedido"};
// The note's columns, written only when the local row has them.
const char* const ColunasCupomNFCe[] = {"Chave_NFCe", "Ocorrencia", "Recibo", "Protocolo", "Data_Entrega_NFCe",
                                        "Protocolo_Cancelamento", "Data_Cancelamento", "Mod_Emissao"};
const char* const ColunasItemRede[] = {
    "S_Fiscal", "Cod_Produto", "QD", "Valor_Venda", "Desconto_Item", "Id_Item", "Status", "ST", "UN", "Acres_Item",
    "Valor_Liquido", "IAT", "IPPT", "Tp_ST", "Data", "MF", "Modelo", "Usuario", "CCF", "Cod_NCM", "CFOP_ECF",
    "Origem", "CST", "BC_ICMS", "Aliquota_ICMS", "Valor_BC_ICMS", "Valor_ICMS", "BC_ICMS_ST", "Aliquota_ICMS_ST",
    "Valor_BC_ICMS_ST", "Valor_ICMS_ST", "BC_IPI", "Aliquota_IPI", "Valor_BC_IPI", "Valor_IPI", "BC_PIS",
    "Aliquota_PIS", "Valor_BC_PIS", "Valor_PIS", "BC_Cofins", "Aliquota_Cofins", "Valor_BC_Cofins", "Valor_Cofins",
    "Valor_II",
    // Written only when the local row has them: a Null goes as Null, the server columns have no default.
    "CST_IPI", "CST_PIS", "CST_Cofins", "Codigo_CEST", "Codigo_ANP", "DEP"};
const char* const ColunasPagamento[] = {"COO", "Finalizadora", "Valor", "Valor_Estorno", "Data", "MF", "Usuario"};

constexpr int TamanhoDescricaoServidor = 50;

struct CupomLocal {
    QSqlRecord linha;
    qint64 codigo = 0;    // local Cod_Cupom
    QString serie;        // S_Fiscal as recorded
    QString coo;          // COO as recorded
    qint64 ccfLocal = 0;
    qint64 ccfServidor = 0;
    int status = 0;
    QString descricao() const {
        return QStringLiteral("COO %1 (CCF %2, série %3)").arg(coo.trimmed()).arg(ccfServidor).arg(serie.trimmed());
    }
};

bool ehNFCe(const EstadoGlobal& g, const QSqlRecord& r) {
    return g.TecnologiaECF.compare(QLatin1String("NFC-e"), Qt::CaseInsensitive) == 0 ||
           !texto(r, "Chave_NFCe").trimmed().isEmpty();
}

// A receipt that is over on its device: a sale in progress never leaves the terminal.
bool fechado(bool nfce, const QSqlRecord& r) {
    if (nfce)
        return CCFServidor(texto(r, "Chave_NFCe")) > 0 &&
               (!texto(r, "Protocolo").trimmed().isEmpty() ||
                texto(r, "Ocorrencia").trimmed().compare(QLatin1String("CONTINGENCIA"), Qt::CaseInsensitive) == 0);
    return r.value(QStringLiteral("Status")).toInt() == 1 || !r.value(QStringLiteral("Valor_Liquido")).isNull();
}

constexpr int CuponsPorTransacaoLocal = 50;

struct Execucao {
    Contexto& ctx;
    QSqlDatabase local;
    QSqlDatabase servidor;
    std::optional<Transacao> localAberta;
    int pendentesLocais = 0;
    QStringList mensagens; // for the console's status line, shown by the window thread
    // Each receipt runs the same few statements on the server: prepared once for the run.
    CopiaServidor::Preparadas preparadas{servidor};

    void registra(const QString& texto) { Funcoes_Genericas::GravaLog(ctx, texto); }

    // Whether the server keeps the give-backs taken at a cancellation (one made before it never
    // took one: the cancellation's insert failed and the row waited).
    std::optional<bool> temDevolvidos{};
    bool devolvidosNoServidor() {
        if (!temDevolvidos)
            temDevolvidos = Banco::tabelaExiste(servidor, QStringLiteral("Tb_EstoqueDevolvido"));
        return *temDevolvidos;
    }

    QList<CupomLocal> cuponsFechados(bool* ok) {
        Sql l(local);
        *ok = l.rodar(QStringLiteral("SELECT * FROM Tb_Cupom ORDER BY Cod_Cupom"));
        if (!*ok) {
            registra(QStringLiteral("Cópia das vendas para o servidor: cupons locais não lidos: ") + l.erro().descricao);
            return {};
        }
        QList<CupomLocal> r;
        for (const QSqlRecord& linha : l.linhas()) {
            const bool nfce = ehNFCe(*ctx.g, linha);
            if (!fechado(nfce, linha))
                continue;
            CupomLocal c;
            c.linha = linha;
            c.codigo = linha.value(QStringLiteral("Cod_Cupom")).toLongLong();
            c.serie = texto(linha, "S_Fiscal");
            c.coo = texto(linha, "COO");
            c.ccfLocal = linha.value(QStringLiteral("CCF")).toLongLong();
            c.ccfServidor = nfce ? CCFServidor(texto(linha, "Chave_NFCe")) : c.ccfLocal;
            c.status = linha.value(QStringLiteral("Status")).toInt();
            if (c.serie.trimmed().isEmpty() || c.coo.trimmed().isEmpty() || c.ccfServidor <= 0) {
                // The server could not tell it from another receipt: it would go twice.
                registra(QStringLiteral("Cupom local %1 sem série, COO ou CCF: não copiado para o servidor.")
                             .arg(c.codigo));
                continue;
            }
            r << c;
        }
        return r;
    }

    // What the receipt changes in the server stock, per product (millionths): out go its live
    // items' sold quantities, less what was already written off. A cancelled receipt takes
    // nothing. An item of a billed pre-sale order (bMov 1, kept out of Movimento) carries what
    // the order wrote off in Estoque_Baixado, so it moves only what the order did not.
    static QMap<qint64, qint64> estoqueDoCupom(const CupomLocal& c, const QList<QSqlRecord>& itens) {
        QMap<qint64, qint64> r;
        for (const QSqlRecord& i : itens) {
            const bool vivo = c.status == 0 && i.value(QStringLiteral("Status")).toInt() == 0;
            const qint64 vendido = vivo ? Exato::doBanco(i.value(QStringLiteral("QD")), 6) : 0;
            const qint64 baixado = Exato::doBanco(i.value(QStringLiteral("Estoque_Baixado")), 6);
            if (vendido != baixado)
                r[i.value(QStringLiteral("Cod_Produto")).toLongLong()] -= vendido - baixado;
        }
        return r;
    }

    // The quantities the receipt's live items put in Movimento (millionths, per product).
    static QMap<qint64, qint64> movimentoDoCupom(const CupomLocal& c, const QList<QSqlRecord>& itens) {
        QMap<qint64, qint64> r;
        if (c.status != 0)
            return r; // the cancellation already took them back out
        for (const QSqlRecord& i : itens)
            if (i.value(QStringLiteral("Status")).toInt() == 0 && i.value(QStringLiteral("bMov")).toInt() != 1)
                r[i.value(QStringLiteral("Cod_Produto")).toLongLong()] += Exato::doBanco(i.value(QStringLiteral("QD")), 6);
        return r;
    }

    bool insereNoServidor(Sql& s, const CupomLocal& c, const QList<QSqlRecord>& itens,
                          const QList<QSqlRecord>& pagamentos) {
        const EstadoGlobal& g = *ctx.g;
        LinhaServidor cupom;
        for (const char* col : ColunasCupom)
            cupom.copia(c.linha, col);
        cupom.com(QStringLiteral("CCF"), c.ccfServidor);
        if (g.ControleAcesso == 1)
            cupom.aparadaSeHouver(c.linha, "Op_Caixa");
        if (g.VendedorObrigatorio == 1)
            cupom.aparadaSeHouver(c.linha, "Vendedor");
        for (const char* col : ColunasCupomNFCe)
            cupom.copiaSeHouver(c.linha, col);
        cupom.aparadaSeHouver(c.linha, "Email_Danfe");
        if (!s.rodar(cupom.insert(QStringLiteral("Tb_Cupom")) + QStringLiteral(" RETURNING Cod_Cupom"), cupom.valores) ||
            !s.q().next())
            return false;
        const QVariant chave = s.q().value(0);

        QList<LinhaServidor> linhasItens;
        for (const QSqlRecord& i : itens) {
            LinhaServidor item;
            item.com(QStringLiteral("Cod_Cupom"), chave);
            for (const char* col : ColunasItemRede)
                item.copia(i, col);
            const QVariant descricao = i.value(QStringLiteral("Descricao"));
            item.com(QStringLiteral("Descricao"),
                     descricao.isNull() ? descricao : QVariant(descricao.toString().left(TamanhoDescricaoServidor)));
            linhasItens << item;
        }
        etapa("item");
        if (!insereLinhas(s, QStringLiteral("Tb_ItemXCupom"), linhasItens))
            return false;

        QList<LinhaServidor> linhasPagamentos;
        for (const QSqlRecord& p : pagamentos) {
            LinhaServidor pag;
            pag.com(QStringLiteral("S_Fiscal"), texto(p, "S_Fiscal").trimmed());
            pag.com(QStringLiteral("CCF"), c.ccfServidor);
            for (const char* col : ColunasPagamento)
                pag.copia(p, col);
            pag.com(QStringLiteral("Modelo"), texto(p, "Modelo").trimmed());
            linhasPagamentos << pag;
        }
        etapa("pagamento");
        if (!insereLinhas(s, QStringLiteral("Tb_FinalizadoraXCupom"), linhasPagamentos))
            return false;

        etapa("estoque");
        QMap<qint64, qint64> estoque = estoqueDoCupom(c, itens);
        // What its cancelled billed items wrote off and the server did not take back then. A
        // receipt that did not close holds none: its orders, given back, kept it. A row whose
        // key the server holds was taken back at the cancellation (the row could not leave the
        // file after it): its key goes, and nothing more comes back.
        Sql l(local);
        if (!l.rodar(QStringLiteral("SELECT Cod_Produto, QD, Chave FROM Tb_EstoqueDevolver WHERE Cod_Cupom = ?"),
                     {c.codigo})) {
            s.falhou(l.erro(), QStringLiteral("Tb_EstoqueDevolver"));
            return false;
        }
        for (const QSqlRecord& espera : l.linhas()) {
            const QString chaveEspera = texto(espera, "Chave").trimmed();
            if (!chaveEspera.isEmpty() && devolvidosNoServidor()) {
                if (!s.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolvido WHERE Chave = ?"), {chaveEspera}))
                    return false;
                if (s.q().numRowsAffected() > 0)
                    continue;
            }
            estoque[espera.value(0).toLongLong()] += Exato::doBanco(espera.value(1), 6);
        }
        ErroBanco e;
        if (!MoveEstoques(servidor, estoque, ctx.relogio->hoje(), &e)) {
            s.falhou(e, QStringLiteral("Tb_Estoque"));
            return false;
        }

        // The customer's last purchase, when the receipt's document names exactly one customer.
        const QString documento = texto(c.linha, "Doc").trimmed();
        if (!documento.isEmpty()) {
            etapa("cliente");
            if (!s.rodar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CPF = ?"), {documento}) || !s.q().next())
                return false;
            if (s.q().value(0).toLongLong() == 1 &&
                !s.rodar(QStringLiteral("UPDATE CLIENTES SET Data_Compra = ?, Valor_Compra = ? WHERE CPF = ?"),
                         {c.linha.value(QStringLiteral("Data")), paraServidor(c.linha.value(QStringLiteral("Valor_Liquido"))),
                          documento}))
                return false;
        }
        return true;
    }

    ErroBanco marcaPedidosDoCupom(const CupomLocal& c) {
        QDate data = c.linha.value(QStringLiteral("Data")).toDate();
        if (!data.isValid())
            data = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
        return c.status != 0 ? PedidosCupom::Devolve(local, c.codigo, data)
                             : PedidosCupom::Fatura(local, c.codigo, c.ccfServidor, data);
    }

    // One receipt: the server's transaction, then its local removal in the run's local
    // transaction. False after a failure (logged).
    bool copiaCupom(const CupomLocal& c) {
        Sql l(local);
        if (!l.rodar(QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Cod_Cupom = ? ORDER BY Código"), {c.codigo}))
            return falha(c, l.erro());
        const QList<QSqlRecord> itens = l.linhas();
        if (!l.rodar(QStringLiteral("SELECT * FROM Tb_FinalizadoraXCupom WHERE TRIM(S_Fiscal) = ? AND CCF = ? ORDER BY ID"),
                     {c.serie.trimmed(), c.ccfLocal}))
            return falha(c, l.erro());
        const QList<QSqlRecord> pagamentos = l.linhas();

        {
            etapa("cupom");
            Transacao t(servidor);
            Sql s(preparadas);
            if (!t.iniciada()) {
                s.falhou(Banco::erroDe(servidor.lastError()), QStringLiteral("BEGIN"));
                return falha(c, s.erro());
            }
            if (!s.rodar(QStringLiteral("SELECT Cod_Cupom, Data, Valor_Liquido, "
                                        "(SELECT COUNT(*) FROM Tb_ItemXCupom i WHERE i.Cod_Cupom = c.Cod_Cupom) "
                                        "FROM Tb_Cupom c WHERE S_Fiscal = ? AND CCF = ? AND COO = ?"),
                         {c.serie, c.ccfServidor, c.coo}))
                return falha(c, s.erro());
            // Already there: an earlier run committed it and stopped before its local rows went.
            // Its key with other content is another receipt: the local rows are all that is
            // left of this one, so they stay.
            const bool jaCopiado = s.q().next();
            if (jaCopiado) {
                const QString diferenca = diferencaDoServidor(c, itens, s.q().record());
                if (!diferenca.isEmpty())
                    return conflito(c, diferenca);
            }
            if (!jaCopiado && !insereNoServidor(s, c, itens, pagamentos))
                return falha(c, s.erro());
            etapa("confirma-servidor");
            if (!t.commit()) {
                s.falhou(Banco::erroDe(servidor.lastError()), QStringLiteral("COMMIT"));
                return falha(c, s.erro());
            }
        }
        etapa("servidor-confirmado");

        // The local rows go in the run's local transaction, opened here and committed every few
        // receipts: a commit waits for the disk, and a receipt whose local rows did not go is
        // known on the server at the next run.
        if (!localAberta)
            localAberta.emplace(local);
        if (!l.rodar(QStringLiteral("DELETE FROM Tb_ItemXCupom WHERE Cod_Cupom = ?"), {c.codigo}) ||
            !l.rodar(QStringLiteral("DELETE FROM Tb_EstoqueDevolver WHERE Cod_Cupom = ?"), {c.codigo}))
            return falhaLocal(c, l.erro());
        for (const QSqlRecord& p : pagamentos)
            if (!l.rodar(QStringLiteral("DELETE FROM Tb_FinalizadoraXCupom WHERE ID = ?"), {p.value(QStringLiteral("ID"))}))
                return falhaLocal(c, l.erro());
        if (!l.rodar(QStringLiteral("DELETE FROM Tb_Cupom WHERE Cod_Cupom = ?"), {c.codigo}))
            return falhaLocal(c, l.erro());
        // Orders still listed against it (a stop between its close and their billed mark) are
        // queued to be marked with its number before the receipt leaves the file.
        if (const ErroBanco e = marcaPedidosDoCupom(c); !e.ok())
            return falhaLocal(c, e);
        const QMap<qint64, qint64> movimento = movimentoDoCupom(c, itens);
        for (auto it = movimento.cbegin(); it != movimento.cend(); ++it) {
            if (!l.rodar(QStringLiteral("SELECT QD FROM Movimento WHERE CODIGO = ?"), {it.key()}))
                return falhaLocal(c, l.erro());
            if (!l.q().next())
                continue;
            const qint64 resta = Exato::doBanco(l.q().value(0), 6) - it.value();
            const bool ok = resta > 0
                                ? l.rodar(QStringLiteral("UPDATE Movimento SET QD = ? WHERE CODIGO = ?"),
                                          {Exato::banco(Exato::arredonda(resta, 6, 3), 3), it.key()})
                                : l.rodar(QStringLiteral("DELETE FROM Movimento WHERE CODIGO = ?"), {it.key()});
            if (!ok)
                return falhaLocal(c, l.erro());
        }
        if (++pendentesLocais >= CuponsPorTransacaoLocal)
            return confirmaLocal();
        return true;
    }

    // Commits the local removals made so far. False (logged) when the file refused them; the
    // receipts stay local and the next run finds them on the server.
    bool confirmaLocal() {
        if (!localAberta)
            return true;
        const bool ok = localAberta->commit();
        localAberta.reset();
        pendentesLocais = 0;
        if (!ok) {
            registra(QStringLiteral("Cópia das vendas para o servidor: cupons copiados não removidos do arquivo local: ") +
                     Banco::erroDe(local.lastError()).descricao);
            return false;
        }
        etapa("local-confirmado");
        return true;
    }

    // What tells the server's receipt under this key from the local one (empty when none):
    // its date, its net total, its number of items.
    static QString diferencaDoServidor(const CupomLocal& c, const QList<QSqlRecord>& itens, const QSqlRecord& servidor) {
        QStringList d;
        if (servidor.value(1).toDate() != c.linha.value(QStringLiteral("Data")).toDate())
            d << QStringLiteral("data %1 no servidor, %2 aqui")
                     .arg(servidor.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                          c.linha.value(QStringLiteral("Data")).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        const QVariant totalLocal = c.linha.value(QStringLiteral("Valor_Liquido"));
        if (servidor.value(2).isNull() != totalLocal.isNull() ||
            Exato::doBanco(servidor.value(2), 6) != Exato::doBanco(totalLocal, 6))
            d << QStringLiteral("total %1 no servidor, %2 aqui")
                     .arg(Exato::texto(Exato::doBanco(servidor.value(2), 2), 2),
                          Exato::texto(Exato::doBanco(totalLocal, 2), 2));
        if (servidor.value(3).toLongLong() != itens.size())
            d << QStringLiteral("%1 itens no servidor, %2 aqui").arg(servidor.value(3).toLongLong()).arg(itens.size());
        return d.join(QStringLiteral(", "));
    }

    // A key the server holds for another receipt: nothing is copied or removed, and the copy
    // stops here, told in the log and on the console, until someone sorts it out.
    bool conflito(const CupomLocal& c, const QString& diferenca) {
        const QString texto = QStringLiteral("Cópia das vendas para o servidor parada: o cupom %1 já existe no servidor "
                                             "com outro conteúdo (%2). O cupom local foi mantido.")
                                  .arg(c.descricao(), diferenca);
        registra(texto);
        mensagens << texto;
        return false;
    }

    bool falhaLocal(const CupomLocal& c, const ErroBanco& e) {
        localAberta.reset(); // rolled back
        pendentesLocais = 0;
        return falha(c, e);
    }

    bool falha(const CupomLocal& c, const ErroBanco& e) {
        registra(QStringLiteral("Cópia do cupom %1 para o servidor não concluída: %2 [%3]")
                     .arg(c.descricao(), e.descricao, e.fonte));
        return false;
    }

    // A cancellation queued while the server was away: applied once (a receipt already cancelled
    // on the server is not given its stock back again), and it leaves the queue only then. The
    // local day's sums go before the server's commit, the row marked with them (Cancela_Copia_Servidor).
    bool aplicaCancelamento(const QSqlRecord& fila) {
        const QString serie = texto(fila, "S_Fiscal"), coo = texto(fila, "COO");
        const QVariant ccf = fila.value(QStringLiteral("CCF"));
        const QString qual = QStringLiteral("COO %1 (CCF %2, série %3)").arg(coo.trimmed(), ccf.toString(), serie.trimmed());
        auto erro = [&](const ErroBanco& e) {
            registra(QStringLiteral("Cancelamento do cupom %1 não aplicado no servidor: %2 [%3]")
                         .arg(qual, e.descricao, e.fonte));
            return false;
        };
        const CancelamentoFila naFila{fila.value(QStringLiteral("S_Fiscal")), fila.value(QStringLiteral("COO")), ccf,
                                      fila.value(QStringLiteral("Dia_Desfeito")).toInt() == 1};
        {
            etapa("cancelamento");
            Transacao ts(servidor);
            Sql s(servidor);
            if (!s.rodar(QStringLiteral("SELECT Cod_Cupom, Status FROM Tb_Cupom "
                                        "WHERE TRIM(S_Fiscal) = ? AND CCF = ? AND TRIM(COO) = ?"),
                         {serie.trimmed(), ccf.toLongLong(), coo.trimmed()}))
                return erro(s.erro());
            const QList<QSqlRecord> cupons = s.linhas();
            if (cupons.size() != 1) {
                registra(QStringLiteral("Cancelamento do cupom %1: %2 no servidor; mantido na fila.")
                             .arg(qual, cupons.isEmpty() ? QStringLiteral("cupom não encontrado")
                                                         : QStringLiteral("%1 cupons encontrados").arg(cupons.size())));
                return true;
            }
            if (cupons.first().value(1).toInt() == 0) {
                const ErroBanco e = Cancela_Copia_Servidor(servidor, cupons.first().value(0), local, naFila);
                if (!e.ok())
                    return erro(e);
            }
            if (!ts.commit())
                return erro(Banco::erroDe(servidor.lastError()));
        }
        etapa("cancelamento-servidor-confirmado");
        const ErroBanco e = Sai_Da_Fila(local, naFila);
        return e.ok() || erro(e);
    }

    // The billed marks the close could not give, and the give-backs of receipts that did not
    // close: each in its own server transaction, off the queue after its commit. An order a stop
    // left taken by this till and in no receipt is given back here too, when the start found the
    // server away.
    void aplicaBaixasPedidos() {
        const EstadoGlobal& g = *ctx.g;
        const QString serie = PedidosCupom::Serie(g);
        const auto registro = [this](const QString& texto) { registra(texto); };
        if (!serie.isEmpty())
            PedidosCupom::EnfileiraSoltos(servidor, local, serie,
                                          g.FaturandoPrevenda == 1 ? std::llround(g.CodigoPrevenda) : 0,
                                          ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate(), registro);
        (void)PedidosCupom::AplicaFila(servidor, local, serie, registro);
    }

    void rodar() {
        bool ok = false;
        const QList<CupomLocal> cupons = cuponsFechados(&ok);
        if (!ok)
            return;
        for (const CupomLocal& c : cupons)
            if (!copiaCupom(c)) {
                // What the server already took leaves the file all the same.
                (void)confirmaLocal();
                return;
            }
        if (!confirmaLocal())
            return;
        aplicaBaixasPedidos();
        Sql l(local);
        if (!l.rodar(QStringLiteral("SELECT S_Fiscal, COO, CCF, Dia_Desfeito FROM Tb_Cancela_CF"))) {
            registra(QStringLiteral("Cópia das vendas para o servidor: fila de cancelamentos não lida: ") +
                     l.erro().descricao);
            return;
        }
        for (const QSqlRecord& fila : l.linhas())
            if (!aplicaCancelamento(fila))
                return;
    }
};

std::atomic<bool> g_emExecucao{false};

struct FontesDaCopia {
    FonteDados local, servidor;
};

// The run's own connections on a worker (the window waiting meanwhile). The local one is closed
// when the run ends, however it ends. The server's stays open on the fixed worker, for the next
// run: opening it costs more than copying a sale. It is checked before each use
// (CopiaServidor::conexaoServidor), and one kept for another server is closed first. On a worker
// that ends when idle both are closed, or they would be left behind it. On the window thread
// itself they are the program's, and stay.
struct ConexoesDaCopia {
    const FontesDaCopia& fontes;
    explicit ConexoesDaCopia(const FontesDaCopia& f) : fontes(f) {
        if (EsperaPar::noTrabalhadorFixo() && servidorGuardado() &&
            servidorGuardado()->nomeConexao() != fontes.servidor.nomeConexao()) {
            Banco::fechar(*servidorGuardado());
            servidorGuardado().reset();
        }
    }
    ~ConexoesDaCopia() {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            return;
        Banco::fechar(fontes.local);
        if (EsperaPar::noTrabalhadorFixo())
            servidorGuardado() = fontes.servidor;
        else
            Banco::fechar(fontes.servidor);
    }
    // Touched only on the fixed worker, one thread.
    static std::optional<FonteDados>& servidorGuardado() {
        static std::optional<FonteDados> f;
        return f;
    }
};

} // namespace

qint64 CCFServidor(const QString& chaveNFCe) {
    const QString chave = chaveNFCe.trimmed();
    if (chave.size() != 44)
        return 0;
    for (const QChar ch : chave)
        if (!ch.isDigit())
            return 0;
    // cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) ...
    return chave.mid(25, 9).toLongLong();
}

void defineGanchoReplicacao(GanchoReplicacao g) { gancho() = std::move(g); }

void etapaReplicacao(const char* nome) {
    if (gancho())
        gancho()(QString::fromLatin1(nome));
}

void Sincroniza_Rede(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    Sincroniza_Rede(ctx, sonda);
}

void Sincroniza_Rede(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    if (g_emExecucao.exchange(true))
        return;
    struct Fim {
        ~Fim() { g_emExecucao = false; }
    } fim;

    const DriverECF* d = ctx.driverECF;
    Mod_ICMP::VerificaServidor(ctx, sonda);
    if (ctx.g->StatusServidor != Mod_ICMP::IP_SUCCESS) {
        if (d && d->Txt_Rede)
            d->Txt_Rede(QStringLiteral("OFF-LINE"));
        return;
    }
    if (d && d->Tmp_Baixa_Estoque_Para)
        d->Tmp_Baixa_Estoque_Para();
    if (d && d->Txt_Rede)
        d->Txt_Rede(QStringLiteral("ON-LINE"));

    // The server's connect and every statement of the run go to a worker while the window
    // waits with its events running (a silent server held the sale screen up to the connect
    // limit); the worker has connections of its own to both databases.
    const FontesDaCopia fontes{ctx.form2->BD_Geral.fonte(), FonteDados::doServidor(ctx.g->ServidorBD)};
    const QStringList mensagens = EsperaPar::aguarda([&ctx, &fontes] {
        const ConexoesDaCopia fecha{fontes};
        ErroBanco e;
        QSqlDatabase local = Banco::conexao(fontes.local, &e);
        if (!local.isOpen()) {
            Funcoes_Genericas::GravaLog(
                ctx, QStringLiteral("Cópia das vendas para o servidor: arquivo local não aberto: ") + e.descricao);
            return QStringList();
        }
        QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &e);
        if (!servidor.isOpen()) {
            Funcoes_Genericas::GravaLog(
                ctx, QStringLiteral("Cópia das vendas para o servidor: servidor não conectado: ") + e.descricao);
            return QStringList();
        }
        // Each call of the run waits no longer than a connect would: a server gone silent
        // mid-run fails the call in hand, and the sale waits here for the next copy.
        const int limite = CopiaServidor::limiteMs(ctx);
        const LimiteServidor::Vigia vigia(servidor, limite);
        (void)LimiteServidor::limitaTcp(servidor, limite / 1000);
        (void)LimiteServidor::limitaComandos(servidor, limite / 1000);
        Execucao execucao{ctx, local, servidor, std::nullopt, 0, {}};
        execucao.rodar();
        (void)LimiteServidor::limitaComandos(servidor, 0);
        if (vigia.cortou())
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Cópia das vendas para o servidor: servidor sem resposta em "
                                                            "%1 s; a conexão será aberta de novo na próxima cópia.")
                                                 .arg(limite / 1000));
        return execucao.mensagens;
    });
    for (const QString& m : mensagens)
        Funcoes_Genericas::MostraMensagem(ctx, m);
}

} // namespace lumivo::Sintegra
