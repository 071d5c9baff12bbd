#pragma once
// What the three stretches of block C share (purchases, model-2 invoices, fiscal printers): the
// one way their lines go out, and the value forms of the EFD layout.
//
// Lines: C001 is held back until the first line with data ("|C001|0|") or, with none, written
// at the close ("|C001|1|"); the layout's IND_MOV says whether the block has data. A value the
// writer refuses (negative in a field without sign, too wide, not a number) stops the file with
// the writer's message naming register and field, followed by the document it belongs to.

#include "cotep/ArquivoCotep.h"
#include "cotep/EscritaEfd.h"

#include "base/Banco.h"
#include "base/Dinheiro.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace lumivo {

struct Contexto;

namespace ArquivoFiscal {
struct OrigemPeriodo;
}

namespace Cotep::BlocoCInterno {

using ArquivoFiscal::CampoDelimitado;
using ArquivoFiscal::LayoutDelimitado;
using ArquivoFiscal::Valor;

class LinhasBlocoC {
public:
    explicit LinhasBlocoC(EscritaEfd& efd) : m_efd(efd) {}

    // One line of `documento` ("NF 123 do CNPJ 04252011000110", "COO 000123 do ECF X").
    [[nodiscard]] bool escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores,
                                const QString& documento);
    // Stops the file with this message. Always false.
    bool recusar(const QString& mensagem) { return m_efd.recusar(mensagem); }
    // C001 when no line was written, then C990 with the block's lines, itself included.
    [[nodiscard]] bool fechar();

private:
    EscritaEfd& m_efd;
    bool m_abriu = false;
};

// A text column as textoEfd makes it ("|", line ends and tabs as blanks), trimmed; Null gives
// the empty text.
QString texto(const QVariant& v);
// A money column in cents; Null counts as zero.
Dinheiro dinheiro(const QVariant& v);
// A money column in cents, or an empty field when Null.
Valor dinheiroOuVazio(const QVariant& v);
// A numeric column at `casas` decimals (quantities, rates); Null counts as zero.
Decimal decimal(const QVariant& v, int casas);
// A whole number zero-filled to `largura` digits; nothing when it has more digits or is negative.
std::optional<QString> zeros(qint64 numero, int largura);
// A counter or code column (a number, or a text of digits such as "000042") zero-filled to
// `largura`; nothing when it is empty, not a number or too wide.
std::optional<QString> zerosDe(const QVariant& v, int largura);
// "Registro C405, campo CRZ: valor "1234567" não cabe no campo. <documento>. Arquivo não gerado."
QString recusa(const char* registro, const char* campo, const QString& valor, const QString& documento,
               const char* motivo = "não cabe no campo");

// Where block C reads the product master: the server's in network mode, the local file's
// stand-alone (the one 0190 and 0200 list).
FonteDados fonteProdutos(const Contexto& ctx, const ArquivoFiscal::OrigemPeriodo& origem);

// The units of the product master by code, each read once: the unit 0190 lists for the product.
class UnidadesProdutos {
public:
    explicit UnidadesProdutos(FonteDados produtos) : m_produtos(std::move(produtos)) {}
    // PRODUTOS.UN of the code, `padrao` for a code that is no number or no product; nothing when
    // the database failed (erro() says why).
    std::optional<QString> de(const QVariant& codigo, const QString& padrao);
    const QString& erro() const { return m_erro; }

private:
    FonteDados m_produtos;
    QSqlQuery m_produto;
    bool m_preparado = false;
    QHash<qint64, std::optional<QString>> m_unidades;
    QString m_erro;
};

// The stretches, in file order; each returns false once the file stopped.
[[nodiscard]] bool escreveCompras(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                                  const ArquivoFiscal::OrigemPeriodo& origem);
[[nodiscard]] bool escreveModelo2(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                                  const ArquivoFiscal::OrigemPeriodo& origem);
[[nodiscard]] bool escreveEcf(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                              const ArquivoFiscal::OrigemPeriodo& origem);

} // namespace Cotep::BlocoCInterno
} // namespace lumivo
