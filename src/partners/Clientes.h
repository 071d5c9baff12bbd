#pragma once
// The customer table CLIENTES in either home (the server's for the sale, the local file's for the
// customer editor) and the local lists of states and municipalities an address is chosen from.
// Each works through a named cursor its window owns, pointed at the source it is given; every
// value reaches the database as a bound parameter. Failures keep the database's error and say
// whether the connection itself failed, so that a caller never shows the server's address.

#include "base/Banco.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace lumivo {

class Cursor;

class RepositorioClientes {
public:
    RepositorioClientes(Cursor& cursor, FonteDados fonte);

    // The rows whose CPF is exactly `documento` (the document as its mask shows it), oldest key
    // first; the first becomes the current row. False on failure.
    [[nodiscard]] bool buscaPorDocumento(const QString& documento);
    bool encontrou() const;
    // A column of the current row by name, in any case; a Null column answers a null QVariant.
    QVariant campo(const QString& coluna) const;
    // ID_CODIGO of the current row, 0 when there is none.
    qint64 codigoAtual() const;

    // A new row with these columns (name -> value); the others take the table's defaults. The key
    // the database gave it is read back into `codigo`.
    [[nodiscard]] bool insere(const QVariantMap& colunas, qint64& codigo);
    // Writes these columns, and only these, into the current row.
    [[nodiscard]] bool atualiza(const QVariantMap& colunas);

    const ErroBanco& erro() const { return m_erro; }
    // The last failure was the connection, not a statement.
    bool falhouConexao() const { return m_falhouConexao; }

private:
    bool conecta();
    bool abreVazio();
    bool falha(const ErroBanco& e, bool conexao);

    Cursor& m_cursor;
    FonteDados m_fonte;
    bool m_aberto = false;
    ErroBanco m_erro;
    bool m_falhouConexao = false;
};

// Tb_UF and Tb_Cidade of the local file. A state is found by exact equality of Nome_UF, a city by
// exact equality of Nome_Cidade within its state; state codes are held as text, as the sale keeps
// them.
class ListasEndereco {
public:
    ListasEndereco(Cursor& estados, Cursor& cidades, FonteDados local);

    // Nome_UF of every state, ascending.
    [[nodiscard]] bool estados(QStringList& nomes);
    // Cod_UF of the state named `nome`: nullopt when no state has that name.
    [[nodiscard]] bool codigoUF(const QString& nome, std::optional<QString>& codigo);
    // Nome_Cidade of the cities of the state `codigoUF`, ascending; an empty or unknown code has
    // none.
    [[nodiscard]] bool cidades(const QString& codigoUF, QStringList& nomes);
    // Cod_Cidade of the city named `nome` in the state `codigoUF`: nullopt when there is none.
    [[nodiscard]] bool codigoCidade(const QString& codigoUF, const QString& nome, std::optional<QString>& codigo);

    const ErroBanco& erro() const { return m_erro; }

private:
    Cursor& m_estados;
    Cursor& m_cidades;
    ErroBanco m_erro;
};

} // namespace lumivo
