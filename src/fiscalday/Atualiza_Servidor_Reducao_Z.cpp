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

// A closed day of the run, for the reduction number of its non-fiscal documents.
struct DiaFechado {
    QString serie;
    std::optional<qint64> cooIni, cooFin, z;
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

    static QList<DiaFechado> diasFechados(const QList<QSqlRecord>& z) {
        QList<DiaFechado> dias;
        for (const QSqlRecord& r : z)
            dias << DiaFechado{r.value(QStringLiteral("Serie_IF")).toString().trimmed(),
                               inteiro(r.value(QStringLiteral("COO_INI"))), inteiro(r.value(QStringLiteral("COO_Fin"))),
                               inteiro(r.value(QStringLiteral("Z")))};
        return dias;
    }

    // The rows of every table into the server transaction, by the column maps.
    static bool insere(Sql& s, const QList<QList<QSqlRecord>>& porTabela) {
        const QList<DiaFechado> dias = diasFechados(porTabela.last());
        for (qsizetype i = 0; i < tabelas().size(); ++i) {
            const TabelaDia& tab = tabelas()[i];
            const QString nome = QLatin1String(tab.nome);
            QList<LinhaServidor> linhas;
            for (const QSqlRecord& r : porTabela[i]) {
                if (nome == QLatin1String("Tb_Z")) {
                    // A day the server already holds (a copy restored after its upload) goes once.
                    if (!s.rodar(QStringLiteral("SELECT 1 FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND Movimento = 1"),
                                 {r.value(QStringLiteral("Serie_IF")), r.value(QStringLiteral("Z"))}))
                        return false;
                    if (s.q().next())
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
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE COO_Fin IS NOT NULL AND Movimento = 0 ORDER BY Cod_Z");
    if (!est.abrir(g.SQL_Texto)) {
        falhouServidorZ(ctx, est.erro());
        return false;
    }
    const int pendentes = est.contagem();
    QStringList enviados;
    bool ok = true;
    for (int i = 0; i < pendentes && ok; ++i) {
        est.irPara(i);
        const QDate dia = est.campo(QStringLiteral("Data_Mov")).toDate();
        if (dia.isValid())
            g.DataMovimentoECF = dia.toString(QStringLiteral("dd/MM/yyyy"));
        ok = Atualiza_Servidor_Reducao_Z(ctx);
        if (ok && dia.isValid())
            enviados << g.DataMovimentoECF;
    }
    // A day that reaches the server only now gets its Movimento por ECF file, as the day uploaded
    // at its own Z does; the writer reads the day from DataMovimentoECF.
    const QString ultimo = g.DataMovimentoECF;
    for (const QString& dia : enviados) {
        g.DataMovimentoECF = dia;
        Funcoes_Genericas::GeraMovimentoECFServidor(ctx);
    }
    g.DataMovimentoECF = ultimo;
    return ok;
}

} // namespace lumivo::PAF
