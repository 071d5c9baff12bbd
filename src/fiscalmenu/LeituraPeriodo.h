#pragma once
// The one reader of a period's fiscal rows for every fiscal file (Movimento por ECF, Sintegra,
// the period-sales files).
//
// The day upload moves the fiscal-day tables (Tb_Z, Tb_60A, Tb_Totalizadores, Tb_60D, Tb_NFiscal,
// Tb_FinalizadoraXCupom, Tb_Finalizadoras) to the server and the sale copy moves receipts there;
// both leave their rows in the local file until the server has committed them. So a period's rows
// are in either database, or in both for a moment. The reader runs one query on each, both ordered
// by the same group key, the local one first (a row the copy moves meanwhile is then seen on one
// side or both, never on neither), and merges the two streams:
//   - rows come out in key order, one group after the other;
//   - a group (a day: serial and Z; a receipt: S_Fiscal, CCF, COO) found in both databases is
//     taken whole from the server and skipped whole in the local file, so a receipt is never
//     written twice, nor mixed from two copies.
// Rows are read forward-only, one at a time from each side: memory does not grow with the period.
//
// Where the rows come from (origemPeriodo):
//   - network mode: the server must answer; a silent server gives an error and no rows (receipts
//     may be there only);
//   - stand-alone: the server is read when one is configured and answers, else the local rows
//     alone, with `servidorNaoLido` set so the caller can say so on the status line and in the log.
//
// Use:
//     auto o = ArquivoFiscal::origemPeriodo(ctx);
//     if (!o.origem) { show o.erro; return; }
//     ArquivoFiscal::LeitorPeriodo r(*o.origem, {sql, binds, chave});
//     if (!r.abrir()) { show r.erro(); return; }
//     while (r.proximo()) use(r.registro());
//     if (!r.erro().isEmpty()) { show r.erro(); return; }
// The SQL must run unchanged on SQLite and PostgreSQL and order its rows by the same columns the
// key function reads, in the same order (numbers compared as numbers: CAST(COO AS INTEGER)).

#include "base/Banco.h"
#include "base/BancoLeitura.h"

#include <QSqlQuery>
#include <QVariant>
#include <QHash>
#include <QtGlobal>
#include <QString>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lumivo {

struct Contexto;

namespace ArquivoFiscal {

struct OrigemPeriodo {
    std::optional<FonteDados> servidor; // none: the server is not read
    FonteDados local;
};

struct ResultadoOrigem {
    std::optional<OrigemPeriodo> origem; // none: no file (erro says why)
    QString erro;
    bool servidorNaoLido = false; // stand-alone, server silent or not configured: local rows only
};

// The databases of this terminal's period rows: the server of the settings and the local if.db.
ResultadoOrigem origemPeriodo(Contexto& ctx);
// The same over given sources (the dialog and tests): `modoRede` makes a silent server an error.
ResultadoOrigem origemPeriodo(const std::optional<FonteDados>& servidor, const FonteDados& local, bool modoRede);

// A group key: numbers, dates as Julian days, at most kMaximo of them. Compared element by
// element (a shorter key that starts another comes first). Held in place: a month's readers make
// one per row.
class Chave {
public:
    static constexpr int kMaximo = 6;
    Chave() = default;
    Chave(std::initializer_list<qint64> partes) {
        if (partes.size() > size_t(kMaximo))
            qFatal("Chave de %d partes: o leitor guarda %d", int(partes.size()), kMaximo);
        for (const qint64 p : partes)
            m_partes[size_t(m_tamanho++)] = p;
    }
    int size() const { return m_tamanho; }
    qint64 operator[](int i) const { return m_partes[size_t(i)]; }
    friend bool operator==(const Chave& a, const Chave& b) {
        if (a.m_tamanho != b.m_tamanho)
            return false;
        for (int i = 0; i < a.m_tamanho; ++i)
            if (a.m_partes[size_t(i)] != b.m_partes[size_t(i)])
                return false;
        return true;
    }
    friend bool operator!=(const Chave& a, const Chave& b) { return !(a == b); }
    friend bool operator<(const Chave& a, const Chave& b) {
        const int n = std::min(a.m_tamanho, b.m_tamanho);
        for (int i = 0; i < n; ++i)
            if (a.m_partes[size_t(i)] != b.m_partes[size_t(i)])
                return a.m_partes[size_t(i)] < b.m_partes[size_t(i)];
        return a.m_tamanho < b.m_tamanho;
    }

private:
    std::array<qint64, kMaximo> m_partes{};
    int m_tamanho = 0;
};

// The current row of a reader, read in place (no copy of the row per line: a month holds a
// million item rows), or a copy kept by copia(). Columns by name in any case, as the engines
// report them; an unknown column reads as an invalid QVariant.
class Linha {
public:
    Linha() = default;
    QVariant valor(const char* coluna) const;
    // valor(coluna).toString(), and the number of a whole-number or double value (nothing for
    // any other): the month's item rows read through these without a QVariant.
    QString texto(const char* coluna) const;
    std::optional<qint64> inteiro(const char* coluna) const;
    std::optional<double> real(const char* coluna) const;
    // The number of a column the engine holds as a whole number (SQLite's integer storage, a
    // PostgreSQL integer column), read in place; nothing for Null or any other value, or a copy.
    std::optional<qint64> inteiroGuardado(const char* coluna) const;
    // LeitorLinhas::textoUtf8 of the column, read in place; nothing for a copy.
    std::optional<std::string_view> textoUtf8(const char* coluna) const;
    Linha copia() const;

private:
    friend class LeitorPeriodo;
    struct Nomes {
        std::vector<QByteArray> nomes;
        // Column positions by the address of the name asked for: the writers ask with literals,
        // so each name is searched once per query, not once per row; the last ones asked sit in
        // a small table by address, read before the hash.
        mutable QHash<const char*, int> posicoes;
        struct Recente {
            const char* nome = nullptr;
            int posicao = -1;
        };
        mutable std::array<Recente, 256> recentes{};
    };
    int posicao(const char* coluna) const;
    std::shared_ptr<const Nomes> m_nomes;
    const LeitorLinhas* m_leitor = nullptr;
    std::vector<QVariant> m_valores;
};

// Key helpers for the key functions: a column as a whole number (a text of digits too, "000042"),
// a date column as its Julian day; 0 for an empty or unreadable value.
qint64 numeroDe(const Linha& r, const char* coluna);
qint64 diaDe(const Linha& r, const char* coluna);
// A value as a whole number: an integer column as it is, a text of digits read ("000042").
qint64 inteiroDe(const QVariant& v, bool* ok);
// Exato::doBanco of a column (a NUMERIC as an integer of 10^-casas), a number read in place.
qint64 exatoDe(const Linha& r, const char* coluna, int casas);
qint64 exatoDe(const LeitorLinhas& x, int coluna, int casas);

struct ConsultaPeriodo {
    QString sql;
    Parametros binds;
    std::function<Chave(const Linha&)> chave;
};

class LeitorPeriodo {
public:
    LeitorPeriodo(OrigemPeriodo origem, ConsultaPeriodo consulta);
    ~LeitorPeriodo();
    LeitorPeriodo(const LeitorPeriodo&) = delete;
    LeitorPeriodo& operator=(const LeitorPeriodo&) = delete;

    // Reads each side on the given connection of a ConexoesLeitura (a reader on another thread;
    // `servidor` null when the server is not read) instead of the program's; set before abrir().
    void usarConexoes(ConexaoLeitura* servidor, ConexaoLeitura& local) {
        m_conexaoServidor = servidor;
        m_conexaoLocal = &local;
    }
    // Runs the query on both sides. False with erro() on a failure.
    [[nodiscard]] bool abrir();
    // abrir() failed on a given connection for want of Qt's reading (LeitorLinhas::pedeQt).
    bool pedeQt() const { return m_pedeQt; }
    // The next merged row. False at the end, or on a failure (erro() then set).
    [[nodiscard]] bool proximo();
    // The current row: valid until the next call of proximo().
    const Linha& registro() const;
    const Chave& chave() const { return m_grupo; }
    // True when the current row came from the server.
    bool doServidor() const;
    const QString& erro() const { return m_erro; }

private:
    struct Lado;
    bool avancar(Lado& l);

    OrigemPeriodo m_origem;
    ConsultaPeriodo m_consulta;
    std::unique_ptr<Lado> m_servidor;
    std::unique_ptr<Lado> m_local;
    Lado* m_emitindo = nullptr;
    bool m_pendente = false; // the emitted row's side has not moved on yet
    Chave m_grupo;
    QString m_erro;
    QString m_conexaoPropria; // the server connection this reader streams on
    ConexaoLeitura* m_conexaoServidor = nullptr;
    ConexaoLeitura* m_conexaoLocal = nullptr;
    bool m_pedeQt = false;
};

// Test hook: called by abrir() with the query between the opening of the local side and the
// server's.
void defineGanchoAbertura(std::function<void(const QString& sql)> gancho);

} // namespace ArquivoFiscal
} // namespace lumivo
