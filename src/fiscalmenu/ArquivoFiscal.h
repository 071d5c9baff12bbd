#pragma once
// The one writer of the fiscal text files (PAF-ECF files, Movimento por ECF, stock and product
// tables, Sintegra and Convênio 57/95, the COTEP period file).
//
// Layouts are data: a fixed-width record is a list of fields (name, start, width, kind, padding)
// and a pipe-delimited record a list of fields (name, kind, decimals). Values come in exact
// (texts, integers, Decimal, Dinheiro, dates, times) and are formatted here only:
//   Texto       the text, folded to the file's encoding, padded and cut to the width
//   Contador    an integer (or a text of digits) through a zero mask of the width
//   Dinheiro    x100, halves away from zero (2,675 -> 268), zero mask
//   Quantidade  x1000, halves away from zero (1,2345 -> 1235), zero mask
//   Data        yyyymmdd (ddmmaaaa in pipe-delimited lines)
//   Hora        hhmmss
// An empty value (std::monostate) is blanks for texts and zeros for the rest. A number too wide
// for its field, or negative in a field without sign, stops the file with a message naming
// record, field and value; numbers are never cut. Every line is checked against its layout's
// length before it is written, so no line is ever longer or shorter than its layout.
//
// Encodings, each line ended by CR LF: Ascii (Sintegra, Movimento por ECF, stock and product
// tables: accented letters folded to their base letter, "SÃO JOÃO" -> "SAO JOAO") and Latin1
// (the COTEP file, ISO-8859-1). Any other character outside the encoding, and control
// characters, are written as "?".
//
// The file is written under a temporary name in its final folder, rows streamed line by line,
// signed there (EAD) when asked, and renamed over the final name only when complete, synced and
// signed; the folder is synced after the rename, so the new name survives a power cut.
// Any failure, or a writer dropped before concluir(), removes the temporary file and leaves an
// earlier file of the final name as it was.
//
// Use:
//     EscritorArquivoFiscal arq(caminhoFinal, Codificacao::Ascii);
//     if (!arq.abrir()) { show arq.erro(); return; }
//     while (rows.next())                      // a forward-only query, never a whole Cursor
//         if (!arq.escrever(kLayoutE2, {codigo, descricao, quantidade})) { show arq.erro(); return; }
//     if (!arq.concluir(&ctx, Assinatura::SomenteUm)) { show arq.erro(); return; }
//
// File names: a name part taken from data (serial, national code, report number) goes through
// recusaParteNome first.

#include "base/Dinheiro.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

class QFile;

namespace lumivo {

struct Contexto;

namespace ArquivoFiscal {

enum class Codificacao { Ascii, Latin1 };
enum class TipoCampo { Texto, Contador, Dinheiro, Quantidade, Data, Hora };
enum class Preenchimento { BrancosDireita, BrancosEsquerda, ZerosEsquerda };
enum class Sinal { Sem, Com }; // Com: a negative number takes "-" in the first position

struct Campo {
    const char* nome;
    int inicio; // 1-based
    int largura;
    TipoCampo tipo;
    Preenchimento preenchimento;
    Sinal sinal = Sinal::Sem;
};

// A registration (IE, IM) typed with punctuation as the PAF-ECF files carry it: letters and
// digits kept ("ISENTO"), the rest dropped.
QString semPontuacao(const QString& s);

// The in-place line builders' field fills, the bytes the writer makes of the usual values; false
// where the value needs the writer's own road (folding, or a refusal naming the field).
// `n` zero-filled on the left in `largura` bytes at `d`; false when negative or too wide.
bool digitosNoCampo(char* d, int largura, qint64 n);
// Printable ASCII cut or blank-filled on the right in `largura` bytes at `d`; false for any other byte.
bool asciiNoCampo(char* d, int largura, std::string_view t);

struct LayoutRegistro {
    const char* registro; // "E2", "R01"
    int comprimento;      // without CR LF
    std::vector<Campo> campos;
};

struct CampoDelimitado {
    const char* nome;
    TipoCampo tipo;
    int casas = 0; // decimals written for Dinheiro and Quantidade values (decimal comma)
    Sinal sinal = Sinal::Sem;
};

// A line `|REG|f2|...|fn|`: the record name is written as the first field.
struct LayoutDelimitado {
    const char* registro;
    std::vector<CampoDelimitado> campos; // the fields after the record name
};

// A text as the bytes (UTF-8) a row reader holds, taken in place: written exactly as the QString of
// those bytes would be. The bytes must last until the line is written.
struct TextoUtf8 {
    std::string_view bytes;
};

using Valor = std::variant<std::monostate, QString, qint64, Decimal, Dinheiro, QDate, QTime, TextoUtf8>;

// The text in the file's encoding, one byte per character.
QByteArray codificar(const QString& texto, Codificacao codificacao);

// A line of the layout (without CR LF), or nullopt with the reason in `erro`.
std::optional<QByteArray> montarLinha(const LayoutRegistro& layout, const std::vector<Valor>& valores,
                                      Codificacao codificacao, QString* erro);
std::optional<QByteArray> montarLinha(const LayoutDelimitado& layout, const std::vector<Valor>& valores,
                                      Codificacao codificacao, QString* erro);

// A message when `parte` cannot be part of a file name ("/", "\" or ".."), naming it by
// `rotulo` ("número de série"); nothing when it can.
std::optional<QString> recusaParteNome(const QString& parte, const QString& rotulo);

// Moves a finished file (a signed work file) over `caminhoFinal` through a temporary name in the
// final folder, replacing an earlier file of that name at once. False when it cannot: the file
// is then back where it was found and an earlier final file is untouched.
[[nodiscard]] bool moverParaFinal(const QString& origem, const QString& caminhoFinal);

enum class Assinatura {
    Nenhuma,        // Sintegra: not signed
    QualquerNaoZero, // readings, detail memory, stock and product tables
    SomenteUm       // Movimento por ECF and period-sales files
};

// Where a file's fixed-width lines go: the file itself, or a block built apart.
class SaidaArquivoFiscal {
public:
    virtual ~SaidaArquivoFiscal() = default;
    [[nodiscard]] virtual bool escrever(const LayoutRegistro& layout, const std::vector<Valor>& valores) = 0;
    [[nodiscard]] virtual bool escreverLinha(const LayoutRegistro& layout, QByteArrayView linha) = 0;
    virtual const QString& erro() const = 0;
};

// Lines of a fiscal file held in memory, in the file's encoding, each ended by CR LF: the
// writer's own buffer, and a part of a large file built on another thread (a range of a month's
// items) that the writer then appends in file order. Its lines, checks and refusals are the
// writer's; after a refusal (erro() says why) every later call fails.
class BlocoArquivoFiscal : public SaidaArquivoFiscal {
public:
    explicit BlocoArquivoFiscal(Codificacao codificacao) : m_codificacao(codificacao) {}

    [[nodiscard]] bool escrever(const LayoutRegistro& layout, const std::vector<Valor>& valores) override;
    [[nodiscard]] bool escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores);
    // EscritorArquivoFiscal::escreverLinha, escreverTexto and escreverCodificada.
    [[nodiscard]] bool escreverLinha(const LayoutRegistro& layout, QByteArrayView linha) override;
    [[nodiscard]] bool escreverTexto(const QString& linha);
    [[nodiscard]] bool escreverCodificada(QByteArrayView linha);

    const QByteArray& bytes() const { return m_bytes; }
    qint64 linhas() const { return m_linhas; }
    const QString& erro() const override { return m_erro; }
    void reservar(qsizetype bytes) { m_bytes.reserve(bytes); }
    // Empty again, its room kept.
    void esvaziar();

private:
    bool recusar(const QString& erro);
    template <class Layout>
    bool linhaDe(const Layout& layout, const std::vector<Valor>& valores);

    Codificacao m_codificacao;
    QByteArray m_bytes;
    qint64 m_linhas = 0;
    QString m_erro;
    bool m_recusado = false;
};

class EscritorArquivoFiscal : public SaidaArquivoFiscal {
public:
    EscritorArquivoFiscal(QString caminhoFinal, Codificacao codificacao);
    ~EscritorArquivoFiscal();
    EscritorArquivoFiscal(const EscritorArquivoFiscal&) = delete;
    EscritorArquivoFiscal& operator=(const EscritorArquivoFiscal&) = delete;

    // Creates the temporary file beside the final one.
    [[nodiscard]] bool abrir();
    // One record; on a refused value or a write failure the file is given up (erro() says why)
    // and every later call fails.
    [[nodiscard]] bool escrever(const LayoutRegistro& layout, const std::vector<Valor>& valores) override;
    [[nodiscard]] bool escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores);
    // A line of `layout` its writer built itself in the file's encoding (a month's item lines,
    // built without a value list): written when it has the layout's length, else refused as a
    // line of the wrong length. The writer answers for its fields.
    [[nodiscard]] bool escreverLinha(const LayoutRegistro& layout, QByteArrayView linha) override;
    // A free line of text kept as it came (a printer's reading), in the file's encoding.
    [[nodiscard]] bool escreverTexto(const QString& linha);
    // A line already in the file's encoding (printable characters only, built by a caller that
    // checked them), written as its bytes: a large file's detail lines skip the conversion.
    [[nodiscard]] bool escreverCodificada(QByteArrayView linha);
    // The lines of a block built apart, after the lines written so far.
    [[nodiscard]] bool acrescentar(const BlocoArquivoFiscal& bloco);
    // Closes, signs with ctx's key pair when asked (RetornoECF gets the library's answer) and
    // renames over the final name. A signing refused or not made gives "Erro de execução!".
    [[nodiscard]] bool concluir(Contexto* ctx, Assinatura assinatura);
    // Gives the file up: the temporary file goes, an earlier final file stays.
    void descartar();

    const QString& erro() const override { return m_erro; }
    const QString& caminhoFinal() const { return m_final; }
    QString caminhoTemporario() const;
    qint64 linhas() const { return m_gravadas + m_buffer.linhas(); }

private:
    bool depois(bool aceita); // after a line: a refusal gives the file up, a full buffer is written out
    bool despejar();
    bool gravarBytes(const QByteArray& bytes); // false, the file given up, when the write fails
    QString erroGravacao() const;
    bool falhar(const QString& erro);

    QString m_final;
    Codificacao m_codificacao;
    std::unique_ptr<QFile> m_arquivo;
    BlocoArquivoFiscal m_buffer;
    QString m_erro;
    qint64 m_gravadas = 0; // lines already in the file
    bool m_falhou = false;
};

} // namespace ArquivoFiscal
} // namespace lumivo
