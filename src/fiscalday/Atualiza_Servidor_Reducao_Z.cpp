#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "salerecord/CopiaServidor.h"

#include <QHash>
#include <QSqlError>
#include <algorithm>
#include <optional>

namespace lumivo::PAF {

namespace {

using CopiaServidor::LinhaServidor;
using CopiaServidor::Sql;

GanchoEnvioDia& gancho() {
    static GanchoEnvioDia g;
    return g;
}

void etapa(const QString& nome) {
    if (gancho())
        gancho()(nome);
}

// A column the server row receives from the local column of the same name. A conditional
// column is left out of the row (the server's own default) when its condition fails.
enum class Condicao { Sempre, SeNaoNulo, SeNaoVazio };
struct Coluna {
    const char* nome;
    Condicao condicao = Condicao::Sempre;
};

struct TabelaDia {
    const char* nome;
    const char* chave;  // local key, by which the copied rows leave
    const char* filtro; // local rows taken (empty: all)
    QList<Coluna> colunas;
};

// The seven tables in the order of the upload, with their column maps in the order written.
const QList<TabelaDia>& tabelas() {
    static const QList<TabelaDia> t = {
        {"Tb_Finalizadoras", "ID_Finalizadora", "", {{"Finalizadora"}, {"Tp_Doc"}, {"Valor"}, {"Data"}, {"NFiscal"}, {"Z"}}},
        {"Tb_FinalizadoraXCupom",
         "ID",
         "",
         {{"S_Fiscal"}, {"COO"}, {"CCF"}, {"Finalizadora"}, {"Valor"}, {"Valor_Estorno"}, {"ID_Estorno"}, {"Data"},
          {"MF", Condicao::SeNaoVazio}, {"Modelo"}, {"Usuario"}}},
        {"Tb_NFiscal",
         "ID",
         "",
         {{"N_Fiscal"}, {"MF_Adicional", Condicao::SeNaoNulo}, {"Modelo_IF"}, {"N_Usuario"}, {"COO"}, {"GNF"}, {"GRG"},
          {"CDC"}, {"Denominacao"}, {"Data_Fim"}, {"Hora_Fim"}, {"Descricao"}, {"Valor"},
          {"Finalidade", Condicao::SeNaoNulo}}},
        {"Tb_Totalizadores",
         "ID_Totalizador",
         "",
         {{"NFiscal"}, {"Data_Mov"}, {"Data_Z"}, {"Totalizador"}, {"Valor"}, {"Z", Condicao::SeNaoNulo}, {"MF"},
          {"Modelo"}, {"Usuario"}}},
        {"Tb_60A",
         "ID",
         "",
         {{"Data_Z"}, {"Serie_IF"}, {"ST_IF"}, {"VT_A"}, {"Tp_ST"}, {"MF", Condicao::SeNaoNulo}, {"Modelo"}, {"Usuario"},
          {"Z"}}},
        {"Tb_60D", "ID", "", {{"Data_Mov"}, {"Cod_Prod"}, {"QD"}, {"Val_Liq"}, {"ST"}, {"Serie_IF"}}},
        // Each date goes to its own column: the server's Data_Mov is the movement date the
        // Movimento por ECF file looks the day up by.
        {"Tb_Z",
         "Cod_Z",
         "Data_Mov IS NOT NULL",
         {{"Serie_IF"}, {"Data_Z"}, {"CX"}, {"COO_Ini"}, {"COO_Fin"}, {"Z"}, {"CRO"}, {"VB"}, {"GT"}, {"GT_Inicial"},
          {"Data_Mov"}, {"Hora_Emissao"}, {"MF", Condicao::SeNaoNulo}, {"Modelo"}, {"Usuario"}, {"Venda_Liquida"},
          {"Cancelamento"}, {"CCF_INI"}, {"CCF_FIM"}, {"Serie_NFCe"}}},
    };
    return t;
}

bool entra(const QVariant& v, Condicao c) {
    switch (c) {
    case Condicao::Sempre: return true;
    case Condicao::SeNaoNulo: return !v.isNull();
    case Condicao::SeNaoVazio: return !v.isNull() && !v.toString().isEmpty();
    }
    return true;
}

std::optional<qint64> inteiro(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A closed day of the run, for the reduction number of its non-fiscal documents and the day its
// sums belong to.
struct DiaFechado {
    QString serie;
    std::optional<qint64> cooIni, cooFin, z;
    QDate de, ate;             // the dates it spans (movement day to the reduction's, or the turn's)
    bool noServidor = false;   // the server already holds it
};

// Whether a day's sum belongs to a day the server already holds: every closed day of the run of
// its device whose dates hold the sum's date is there (and there is one).
bool somaDeDiaNoServidor(const QList<DiaFechado>& dias, QString serie, const QDate& data) {
    serie = serie.trimmed();
    bool algum = false;
    for (const DiaFechado& d : dias) {
        if (d.serie != serie || !data.isValid() || data < d.de || data > d.ate)
            continue;
        if (!d.noServidor)
            return false;
        algum = true;
    }
    return algum;
}

// A table of sums without a reduction number of their own: the columns of its device, its date
// and its key.
struct SomaDoDia {
    const char* serie;
    const char* data;
    QList<const char*> chave;
};
const SomaDoDia* somaDoDia(const QString& tabela) {
    static const SomaDoDia produtos{"Serie_IF", "Data_Mov", {"Data_Mov", "Cod_Prod", "ST", "Serie_IF"}};
    static const SomaDoDia totalizadores{"NFiscal", "Data_Mov", {"NFiscal", "Data_Mov", "Totalizador"}};
    static const SomaDoDia formas{"NFiscal", "Data", {"NFiscal", "Data", "Finalizadora", "Tp_Doc"}};
    if (tabela == QLatin1String("Tb_60D"))
        return &produtos;
    if (tabela == QLatin1String("Tb_Totalizadores"))
        return &totalizadores;
    if (tabela == QLatin1String("Tb_Finalizadoras"))
        return &formas;
    return nullptr;
}

// The rows a second upload would repeat, by their natural key: rows with no key of their own
// (payments, non-fiscal documents) are matched by count, so a key the server holds n times
// takes the local rows of that key past the n-th.
class Repetidas {
public:
    Repetidas(QString tabela, QStringList colunas) : m_tabela(std::move(tabela)), m_colunas(std::move(colunas)) {}

    // False on a server failure (kept on `s`); `repetida` says whether the row goes.
    bool confere(Sql& s, const QSqlRecord& r, bool& repetida) {
        QVariantList chave;
        QStringList condicoes, texto;
        for (const QString& c : m_colunas) {
            QVariant v = r.value(c);
            if (v.typeId() == QMetaType::QString && !v.isNull())
                v = v.toString().trimmed();
            chave << CopiaServidor::paraServidor(v);
            condicoes << (v.typeId() == QMetaType::QString ? QStringLiteral("TRIM(CAST(%1 AS TEXT)) IS NOT DISTINCT FROM ?")
                                                           : QStringLiteral("%1 IS NOT DISTINCT FROM ?"))
                             .arg(c);
            texto << (v.isNull() ? QStringLiteral("<nulo>") : v.toString());
        }
        const QString k = texto.join(u'\x1f');
        auto it = m_servidor.find(k);
        if (it == m_servidor.end()) {
            if (!s.rodar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_tabela, condicoes.join(QStringLiteral(" AND "))),
                         chave) ||
                !s.q().next())
                return false;
            it = m_servidor.insert(k, s.q().value(0).toLongLong());
        }
        repetida = ++m_vistas[k] <= *it;
        return true;
    }

private:
    QString m_tabela;
    QStringList m_colunas;
    QHash<QString, qint64> m_servidor, m_vistas;
};

// The Z of the closed day of the document's device whose COO range holds the document. A day
// whose counter came round (COO_INI above COO_Fin, 9998 to 0001) holds both ends of the count.
std::optional<qint64> reducaoDoDocumento(const QList<DiaFechado>& dias, const QSqlRecord& doc) {
    const QString serie = doc.value(QStringLiteral("N_Fiscal")).toString().trimmed();
    const auto coo = inteiro(doc.value(QStringLiteral("COO")));
    if (!coo)
        return std::nullopt;
    const DiaFechado* achado = nullptr;
    for (const DiaFechado& d : dias) {
        if (d.serie != serie || !d.z || !d.cooFin)
            continue;
        const bool volta = d.cooIni && *d.cooIni > *d.cooFin;
        const bool dentro = volta ? *coo >= *d.cooIni || *coo <= *d.cooFin
                                  : *coo <= *d.cooFin && (!d.cooIni || *coo >= *d.cooIni);
        if (!dentro)
            continue;
        if (!achado || *d.cooFin < *achado->cooFin)
            achado = &d;
    }
    return achado ? achado->z : std::nullopt;
}

// The tables with the keys their rows leave the local file by, for the batch list.
QList<CopiaServidor::TabelaLote> tabelasLote() {
    QList<CopiaServidor::TabelaLote> t;
    for (const TabelaDia& tab : tabelas())
        t << CopiaServidor::TabelaLote{QLatin1String(tab.nome), QLatin1String(tab.chave)};
    return t;
}

class Envio {
public:
    Envio(Contexto& ctx, QSqlDatabase local, QSqlDatabase servidor)
        : m_ctx(ctx), m_local(local), m_lote(std::move(local), std::move(servidor), tabelasLote()) {}

    bool rodar() {
        return m_lote.rodar(
            QStringLiteral("%"), QString(), m_ctx.g->NumeroSerieECF.trimmed(), m_ctx.relogio->agora(),
            [this](QList<QList<QSqlRecord>>& linhas, ErroBanco& e) { return leLinhas(linhas, e); },
            [](Sql& s, const QList<QList<QSqlRecord>>& linhas) { return insere(s, linhas); }, etapa);
    }

    const ErroBanco& erro() const { return m_lote.erro(); }

private:
    bool leLinhas(QList<QList<QSqlRecord>>& linhas, ErroBanco& e) {
        for (const TabelaDia& t : tabelas()) {
            Sql l(m_local);
            QString sql = QStringLiteral("SELECT * FROM ") + QLatin1String(t.nome);
            if (*t.filtro)
                sql += QStringLiteral(" WHERE ") + QLatin1String(t.filtro);
            sql += QStringLiteral(" ORDER BY ") + QLatin1String(t.chave);
            if (!l.rodar(sql)) {
                e = l.erro();
                return false;
            }
            linhas << l.linhas();
        }
        return true;
    }

    // The run's closed days, each asked whether the server already holds it.
    static bool diasFechados(Sql& s, const QList<QSqlRecord>& z, QList<DiaFechado>& dias) {
        for (const QSqlRecord& r : z) {
            const QDate mov = r.value(QStringLiteral("Data_Mov")).toDate();
            const QDate dataZ = r.value(QStringLiteral("Data_Z")).toDate();
            DiaFechado d{r.value(QStringLiteral("Serie_IF")).toString().trimmed(), inteiro(r.value(QStringLiteral("COO_INI"))),
                         inteiro(r.value(QStringLiteral("COO_Fin"))), inteiro(r.value(QStringLiteral("Z"))),
                         dataZ.isValid() ? std::min(mov, dataZ) : mov, dataZ.isValid() ? std::max(mov, dataZ) : mov};
            if (!s.rodar(QStringLiteral("SELECT 1 FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND Movimento = 1"),
                         {r.value(QStringLiteral("Serie_IF")), r.value(QStringLiteral("Z"))}))
                return false;
            d.noServidor = s.q().next();
            dias << d;
        }
        return true;
    }

    // The rows of every table into the server transaction, by the column maps.
    static bool insere(Sql& s, const QList<QList<QSqlRecord>>& porTabela) {
        QList<DiaFechado> dias;
        if (!diasFechados(s, porTabela.last(), dias))
            return false;
        Repetidas pagamentos(QStringLiteral("Tb_FinalizadoraXCupom"),
                             {QStringLiteral("S_Fiscal"), QStringLiteral("COO"), QStringLiteral("CCF"),
                              QStringLiteral("Finalizadora"), QStringLiteral("Valor")});
        Repetidas documentos(QStringLiteral("Tb_NFiscal"),
                             {QStringLiteral("N_Fiscal"), QStringLiteral("COO"), QStringLiteral("Denominacao"),
                              QStringLiteral("Data_Fim"), QStringLiteral("Hora_Fim"), QStringLiteral("Valor")});
        for (qsizetype i = 0; i < tabelas().size(); ++i) {
            const TabelaDia& tab = tabelas()[i];
            const QString nome = QLatin1String(tab.nome);
            QList<LinhaServidor> linhas;
            for (qsizetype j = 0; j < porTabela[i].size(); ++j) {
                const QSqlRecord& r = porTabela[i][j];
                if (nome == QLatin1String("Tb_Z")) {
                    // A day the server already holds (a copy restored after its upload) goes once.
                    if (dias[j].noServidor)
                        continue;
                } else if (nome == QLatin1String("Tb_FinalizadoraXCupom") || nome == QLatin1String("Tb_NFiscal")) {
                    // A payment or document the server already holds (a restored local file, or
                    // one the sale copy or the cash movement copy took) goes once.
                    bool repetida = false;
                    if (!(nome == QLatin1String("Tb_NFiscal") ? documentos : pagamentos).confere(s, r, repetida))
                        return false;
                    if (repetida)
                        continue;
                } else if (nome == QLatin1String("Tb_60A")) {
                    // One row per device, reduction and slot (the server's unique index): a
                    // restored local file does not send its totalizers twice.
                    const QVariant tipo = r.value(QStringLiteral("Tp_ST"));
                    if (!s.rodar(QStringLiteral("SELECT 1 FROM Tb_60A WHERE Serie_IF = ? AND Z = ? AND "
                                                "COALESCE(Tp_ST, ST_IF) = ?"),
                                 {r.value(QStringLiteral("Serie_IF")), r.value(QStringLiteral("Z")),
                                  tipo.isNull() ? r.value(QStringLiteral("ST_IF")) : tipo}))
                        return false;
                    if (s.q().next())
                        continue;
                } else if ((nome == QLatin1String("Tb_Totalizadores") ||
                            (nome == QLatin1String("Tb_Finalizadoras") &&
                             r.value(QStringLiteral("Tp_Doc")).toString() != QLatin1String("NFC-e"))) &&
                           !r.value(QStringLiteral("Z")).isNull()) {
                    // A printer's reduction gives one row per device, reduction and totalizer or
                    // payment form: rows the server already holds (an upload whose local removal
                    // never happened, its batch list gone with a restored file) only leave the
                    // local file. An NFC-e turn's sums carry no such key.
                    const bool totalizador = nome == QLatin1String("Tb_Totalizadores");
                    const QString coluna = totalizador ? QStringLiteral("Totalizador") : QStringLiteral("Finalizadora");
                    if (!s.rodar(QStringLiteral("SELECT 1 FROM %1 WHERE NFiscal = ? AND Z = ? AND %2 = ?").arg(nome, coluna),
                                 {r.value(QStringLiteral("NFiscal")), r.value(QStringLiteral("Z")), r.value(coluna)}))
                        return false;
                    if (s.q().next())
                        continue;
                } else if (const SomaDoDia* soma = somaDoDia(nome)) {
                    // Sums without a reduction of their own (a day's per product, an NFC-e turn's)
                    // are known by their key within the day that closed them: a closed day the
                    // server holds has them already. A turn of the same date not there yet
                    // brings new sums of the same key.
                    if (somaDeDiaNoServidor(dias, r.value(QLatin1String(soma->serie)).toString(),
                                            r.value(QLatin1String(soma->data)).toDate())) {
                        QStringList condicoes;
                        QVariantList valores;
                        for (const char* c : soma->chave) {
                            condicoes << QStringLiteral("%1 = ?").arg(QLatin1String(c));
                            valores << r.value(QLatin1String(c));
                        }
                        if (!s.rodar(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(nome, condicoes.join(QStringLiteral(" AND "))),
                                     valores))
                            return false;
                        if (s.q().next())
                            continue;
                    }
                }
                LinhaServidor linha;
                for (const Coluna& c : tab.colunas) {
                    const QVariant v = r.value(QLatin1String(c.nome));
                    if (entra(v, c.condicao))
                        linha.com(QLatin1String(c.nome), v);
                }
                if (nome == QLatin1String("Tb_NFiscal")) {
                    if (const auto rz = reducaoDoDocumento(dias, r))
                        linha.com(QStringLiteral("RZ"), *rz);
                } else if (nome == QLatin1String("Tb_Z")) {
                    linha.com(QStringLiteral("Movimento"), 1);
                }
                linhas << linha;
            }
            if (linhas.isEmpty())
                continue;
            etapa(QStringLiteral("tabela:") + nome);
            if (!CopiaServidor::insereLinhas(s, nome, linhas))
                return false;
        }
        return true;
    }

    Contexto& m_ctx;
    QSqlDatabase m_local;
    CopiaServidor::LoteEnvio m_lote;
};

FonteDados fonteLocal(Contexto& ctx) {
    const FonteDados& f = ctx.form2->BD_Geral.fonte();
    if (f.definida() && !f.ehServidor())
        return f;
    return FonteDados::local(ctx.amb->pastaPrograma);
}

void falhouServidorZ(Contexto& ctx, const ErroBanco& e) {
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Atualização do servidor (Redução Z) não concluída: %1 [%2]")
                                         .arg(e.descricao, e.fonte));
    Funcoes_Genericas::MostraMensagem(ctx, QStringLiteral("Servidor não atualizado! Redução Z pendente."));
}

} // namespace

void defineGanchoEnvioDia(GanchoEnvioDia g) { gancho() = std::move(g); }

bool Atualiza_Servidor_Reducao_Z(Contexto& ctx) {
    Funcoes_Genericas::ReconectaServidor(ctx);
    Funcoes_Genericas::MostraMensagem(ctx, QStringLiteral("Atualizando Servidor.... Redução Z"));

    ErroBanco e;
    QSqlDatabase local = Banco::conexao(fonteLocal(ctx), &e);
    if (!local.isOpen()) {
        falhouServidorZ(ctx, e);
        return false;
    }
    QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &e);
    if (!servidor.isOpen()) {
        falhouServidorZ(ctx, e);
        return false;
    }
    Envio envio(ctx, local, servidor);
    if (!envio.rodar()) {
        falhouServidorZ(ctx, envio.erro());
        return false;
    }
    Funcoes_Genericas::MostraMensagem(ctx, QStringLiteral("Caixa Fechado"));
    ctx.g->EstadoTurno = 0;
    return true;
}

bool Atualiza_Servidor_Pendentes(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Cursor& est = ctx.form2->BD_Est;
    if (!est.fonte().definida() || est.fonte().ehServidor())
        est.apontar(fonteLocal(ctx));
    // The closed days still here, by local key, with their movement dates in their order.
    auto pendentes = [&](QList<std::pair<qint64, QDate>>& dias) {
        g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE COO_Fin IS NOT NULL AND Movimento = 0 ORDER BY Cod_Z");
        if (!est.abrir(g.SQL_Texto))
            return false;
        dias.clear();
        for (int i = 0; i < est.contagem(); ++i) {
            est.irPara(i);
            dias.append({est.campo(QStringLiteral("Cod_Z")).toLongLong(), est.campo(QStringLiteral("Data_Mov")).toDate()});
        }
        return true;
    };
    QList<std::pair<qint64, QDate>> antes;
    if (!pendentes(antes)) {
        falhouServidorZ(ctx, est.erro());
        return false;
    }
    // One run takes every closed day. A day that left the file reached the server: it gets its
    // Movimento por ECF file right after that run, while the server that holds it answers, and
    // no further run is made for the days it already took (one that failed would call them
    // pending). The writer reads the day from DataMovimentoECF.
    const int vezes = int(antes.size());
    for (int i = 0; i < vezes && !antes.isEmpty(); ++i) {
        if (antes.first().second.isValid())
            g.DataMovimentoECF = antes.first().second.toString(QStringLiteral("dd/MM/yyyy"));
        const bool ok = Atualiza_Servidor_Reducao_Z(ctx);
        QList<std::pair<qint64, QDate>> depois;
        if (!pendentes(depois)) {
            falhouServidorZ(ctx, est.erro());
            return false;
        }
        QStringList enviados;
        for (const auto& [codigo, dia] : antes) {
            const bool ficou = std::any_of(depois.cbegin(), depois.cend(),
                                           [codigo](const auto& d) { return d.first == codigo; });
            if (!ficou && dia.isValid())
                enviados << dia.toString(QStringLiteral("dd/MM/yyyy"));
        }
        for (const QString& dia : enviados) {
            g.DataMovimentoECF = dia;
            Funcoes_Genericas::GeraMovimentoECFServidor(ctx);
        }
        if (!ok)
            return depois.isEmpty();
        if (depois.size() == antes.size())
            break; // nothing of them could go (a day without its movement date): no use in another run
        antes = depois;
    }
    return true;
}

} // namespace lumivo::PAF
