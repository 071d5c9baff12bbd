#include "fiscalmenu/ArquivoFiscal.h"

#include "fiscalmenu/AssinaturaEAD.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lumivo::ArquivoFiscal {

namespace {

// A month's file is a few hundred MB: write it in large pieces.
constexpr qsizetype kBufferEscrita = 4 * 1024 * 1024;

bool ehControle(char32_t cp);

std::filesystem::path caminhoSistema(const QString& caminho) {
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
}

QString deUtf8(const TextoUtf8& t) { return QString::fromUtf8(t.bytes.data(), qsizetype(t.bytes.size())); }

// Bytes of printable ASCII alone: the same in every encoding of the files, nothing to fold.
bool asciiVisivel(std::string_view b) {
    for (const char c : b)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

QString textoDoValor(const Valor& v) {
    struct Visitante {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(const Decimal& d) const { return d.textoExato().replace(u'.', u','); }
        QString operator()(const Dinheiro& d) const { return d.texto(u','); }
        QString operator()(const QDate& d) const { return d.toString(QStringLiteral("dd/MM/yyyy")); }
        QString operator()(const QTime& t) const { return t.toString(QStringLiteral("hh:mm:ss")); }
        QString operator()(const TextoUtf8& t) const { return deUtf8(t); }
    };
    return std::visit(Visitante{}, v);
}

QString prefixo(const char* registro, const char* campo) {
    // Field names are written in the source's UTF-8 ("número do item").
    return QStringLiteral("Registro %1, campo %2: ").arg(QLatin1String(registro), QString::fromUtf8(campo));
}

// The value as an integer of the field's kind (x100 money, x1000 quantity); nullopt when the
// value is not a number of that kind. A value beyond any field's digits comes back as the widest
// qint64, so the width check refuses it instead of an overflow wrapping it.
std::optional<qint64> inteiroDoCampo(TipoCampo tipo, int casas, const Valor& v) {
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    const auto exato = [casas](const Decimal& d) -> qint64 {
        static const Decimal kLimite = Decimal::inteiro(1'000'000'000'000'000LL); // 10^15
        if (d >= kLimite)
            return std::numeric_limits<qint64>::max();
        if (d <= -kLimite)
            return std::numeric_limits<qint64>::min();
        return d.arredondado(casas);
    };
    switch (tipo) {
    case TipoCampo::Contador:
        if (const auto* n = std::get_if<qint64>(&v))
            return *n;
        if (const auto* s = std::get_if<QString>(&v)) {
            if (s->isEmpty() || s->size() > 18 ||
                !std::all_of(s->begin(), s->end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                return std::nullopt;
            return s->toLongLong();
        }
        return std::nullopt;
    case TipoCampo::Dinheiro:
    case TipoCampo::Quantidade:
        // Cents into a field of cents: already exact, no decimal reading (a month's lines).
        if (const auto* m = std::get_if<Dinheiro>(&v); m && casas == 2)
            return m->emCentavos();
        if (const auto* d = std::get_if<Decimal>(&v))
            return exato(*d);
        if (const auto* m = std::get_if<Dinheiro>(&v))
            return exato(m->decimal());
        if (const auto* n = std::get_if<qint64>(&v))
            return exato(Decimal::inteiro(*n));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int casasDoTipo(TipoCampo tipo) {
    return tipo == TipoCampo::Dinheiro ? 2 : (tipo == TipoCampo::Quantidade ? 3 : 0);
}

// `conteudo` (`tamanho` bytes, a sign first maybe) padded or cut to `largura`, written at `d`.
void preencherEm(char* d, const char* conteudo, qsizetype tamanho, int largura, Preenchimento p) {
    const qsizetype falta = largura - tamanho;
    if (falta <= 0) {
        std::memcpy(d, conteudo, size_t(largura));
        return;
    }
    switch (p) {
    case Preenchimento::BrancosDireita:
        std::memcpy(d, conteudo, size_t(tamanho));
        std::memset(d + tamanho, ' ', size_t(falta));
        return;
    case Preenchimento::BrancosEsquerda:
        std::memset(d, ' ', size_t(falta));
        std::memcpy(d + falta, conteudo, size_t(tamanho));
        return;
    case Preenchimento::ZerosEsquerda:
        if (tamanho > 0 && conteudo[0] == '-') {
            d[0] = '-';
            std::memset(d + 1, '0', size_t(falta));
            std::memcpy(d + 1 + falta, conteudo + 1, size_t(tamanho - 1));
        } else {
            std::memset(d, '0', size_t(falta));
            std::memcpy(d + falta, conteudo, size_t(tamanho));
        }
        return;
    }
}

// `valor` as exactly `n` decimal digits, zeros on the left (0 <= valor < 10^n), written at `d`.
void escreverDigitos(char* d, int valor, int n) {
    for (int i = n - 1; i >= 0; --i) {
        d[i] = char('0' + valor % 10);
        valor /= 10;
    }
}

// `valor` as exactly `n` decimal digits, zeros on the left (0 <= valor < 10^n).
void acrescentarDigitos(QByteArray& linha, int valor, int n) {
    char b[8];
    escreverDigitos(b, valor, n);
    linha.append(b, n);
}

// A text already plain in the file's encoding, written at `d` without a copy of its own; false
// when it needs folding (the caller then goes through codificar).
bool escreverSimples(char* d, const QString& texto, const Campo& campo, Codificacao codificacao) {
    const char16_t limite = codificacao == Codificacao::Ascii ? 0x80 : 0x100;
    if (campo.preenchimento != Preenchimento::BrancosDireita)
        return false;
    const qsizetype n = std::min<qsizetype>(texto.size(), campo.largura);
    const QChar* c = texto.constData();
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (c[i].unicode() >= limite || ehControle(c[i].unicode()))
            return false;
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char(c[i].unicode());
    std::memset(d + n, ' ', size_t(campo.largura - n));
    return true;
}

// Writes the fixed-width field's bytes at `d`, exactly `campo.largura` of them (the line is sized
// once, every field written in its place); false with the reason.
bool formatarCampo(const char* registro, const Campo& campo, const Valor& v, Codificacao codificacao, char* d,
                   QString* erro) {
    if (const auto* t = std::get_if<TextoUtf8>(&v)) {
        if (campo.tipo != TipoCampo::Texto || campo.preenchimento != Preenchimento::BrancosDireita ||
            !asciiVisivel(t->bytes))
            return formatarCampo(registro, campo, Valor(deUtf8(*t)), codificacao, d, erro);
        // Plain bytes, copied in one go.
        preencherEm(d, t->bytes.data(), qsizetype(t->bytes.size()), campo.largura, campo.preenchimento);
        return true;
    }
    // The message's head, built only when a value is refused.
    const auto p = [&] { return prefixo(registro, campo.nome); };
    switch (campo.tipo) {
    case TipoCampo::Texto: {
        QString texto;
        if (const auto* s = std::get_if<QString>(&v)) {
            if (escreverSimples(d, *s, campo, codificacao))
                return true;
            texto = *s;
        } else if (const auto* n = std::get_if<qint64>(&v)) {
            // The number's digits, as QString::number writes them.
            char digitos[24];
            const auto fim = std::to_chars(digitos, digitos + sizeof digitos, *n).ptr;
            preencherEm(d, digitos, fim - digitos, campo.largura, campo.preenchimento);
            return true;
        } else if (!std::holds_alternative<std::monostate>(v)) {
            *erro = p() + QStringLiteral("valor \"%1\" não é um texto.").arg(textoDoValor(v));
            return false;
        }
        const QByteArray bytes = codificar(texto, codificacao);
        preencherEm(d, bytes.constData(), bytes.size(), campo.largura, campo.preenchimento);
        return true;
    }
    case TipoCampo::Data: {
        if (std::holds_alternative<std::monostate>(v) || (std::holds_alternative<QDate>(v) && std::get<QDate>(v).isNull())) {
            std::memset(d, '0', size_t(campo.largura));
            return true;
        }
        const auto* data = std::get_if<QDate>(&v);
        if (!data || !data->isValid() || data->year() < 1 || data->year() > 9999 || campo.largura != 8) {
            *erro = p() + QStringLiteral("valor \"%1\" não é uma data de 8 posições.").arg(textoDoValor(v));
            return false;
        }
        int ano = 0, mes = 0, dia = 0;
        data->getDate(&ano, &mes, &dia);
        escreverDigitos(d, ano, 4);
        escreverDigitos(d + 4, mes, 2);
        escreverDigitos(d + 6, dia, 2);
        return true;
    }
    case TipoCampo::Hora: {
        if (std::holds_alternative<std::monostate>(v) || (std::holds_alternative<QTime>(v) && std::get<QTime>(v).isNull())) {
            std::memset(d, '0', size_t(campo.largura));
            return true;
        }
        const auto* t = std::get_if<QTime>(&v);
        if (!t || !t->isValid() || campo.largura != 6) {
            *erro = p() + QStringLiteral("valor \"%1\" não é uma hora de 6 posições.").arg(textoDoValor(v));
            return false;
        }
        escreverDigitos(d, t->hour(), 2);
        escreverDigitos(d + 2, t->minute(), 2);
        escreverDigitos(d + 4, t->second(), 2);
        return true;
    }
    case TipoCampo::Contador:
    case TipoCampo::Dinheiro:
    case TipoCampo::Quantidade: {
        const auto n = inteiroDoCampo(campo.tipo, casasDoTipo(campo.tipo), v);
        if (!n) {
            *erro = p() + QStringLiteral("valor \"%1\" não é um número.").arg(textoDoValor(v));
            return false;
        }
        if (*n < 0 && campo.sinal == Sinal::Sem) {
            *erro = p() + QStringLiteral("valor \"%1\" negativo num campo sem sinal.").arg(textoDoValor(v));
            return false;
        }
        char digitos[24];
        const auto fim = std::to_chars(digitos, digitos + sizeof digitos, *n).ptr;
        if (fim - digitos > campo.largura) {
            *erro = p() + QStringLiteral("valor \"%1\" não cabe em %2 posições.").arg(textoDoValor(v)).arg(campo.largura);
            return false;
        }
        preencherEm(d, digitos, fim - digitos, campo.largura, campo.preenchimento);
        return true;
    }
    }
    return false;
}

// `n` at `casas` decimals with a decimal comma ("-0,05" for -5 at 2), appended: the digits are
// made on the stack, no text or Decimal of their own.
void acrescentarEscalado(QByteArray& linha, qint64 n, int casas) {
    char b[48];
    char* fim = b + sizeof b;
    char* p = fim;
    // The magnitude as unsigned: the widest negative has no positive qint64.
    quint64 m = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    int escritos = 0;
    do {
        if (casas > 0 && escritos == casas)
            *--p = ',';
        *--p = char('0' + m % 10);
        m /= 10;
        ++escritos;
    } while (m != 0 || escritos <= casas);
    if (n < 0)
        *--p = '-';
    linha.append(p, fim - p);
}

// Appends the delimited field's bytes (nothing for an empty value); false with the reason,
// `linha` then possibly holding part of the field (the caller cuts it back).
bool formatarDelimitado(const char* registro, const CampoDelimitado& campo, const Valor& v, Codificacao codificacao,
                        QByteArray& linha, QString* erro) {
    if (const auto* t = std::get_if<TextoUtf8>(&v)) {
        if (campo.tipo != TipoCampo::Texto || !asciiVisivel(t->bytes) || t->bytes.find('|') != std::string_view::npos)
            return formatarDelimitado(registro, campo, Valor(deUtf8(*t)), codificacao, linha, erro);
        linha.append(t->bytes.data(), qsizetype(t->bytes.size()));
        return true;
    }
    // The message's head, built only when a value is refused.
    const auto p = [&] { return prefixo(registro, campo.nome); };
    if (std::holds_alternative<std::monostate>(v))
        return true;
    switch (campo.tipo) {
    case TipoCampo::Texto: {
        if (const auto* s = std::get_if<QString>(&v)) {
            // Plain text in the encoding, without "|": appended as it is (the month's codes).
            const char16_t limite = codificacao == Codificacao::Ascii ? 0x80 : 0x100;
            const QChar* c = s->constData();
            const qsizetype n = s->size();
            bool simples = true;
            for (qsizetype i = 0; i < n && simples; ++i)
                simples = c[i].unicode() < limite && c[i].unicode() != u'|' && !ehControle(c[i].unicode());
            if (simples) {
                const qsizetype inicio = linha.size();
                linha.resize(inicio + n);
                char* d = linha.data() + inicio;
                for (qsizetype i = 0; i < n; ++i)
                    d[i] = char(c[i].unicode());
                return true;
            }
            const QByteArray bytes = codificar(*s, codificacao);
            if (bytes.contains('|')) {
                *erro = p() + QStringLiteral("valor \"%1\" contém \"|\".").arg(*s);
                return false;
            }
            linha += bytes;
            return true;
        }
        if (const auto* n = std::get_if<qint64>(&v)) {
            acrescentarEscalado(linha, *n, 0);
            return true;
        }
        *erro = p() + QStringLiteral("valor \"%1\" não é um texto.").arg(textoDoValor(v));
        return false;
    }
    case TipoCampo::Data: {
        const auto* d = std::get_if<QDate>(&v);
        if (!d || !d->isValid() || d->year() < 1 || d->year() > 9999) {
            *erro = p() + QStringLiteral("valor \"%1\" não é uma data.").arg(textoDoValor(v));
            return false;
        }
        int ano = 0, mes = 0, dia = 0;
        d->getDate(&ano, &mes, &dia);
        acrescentarDigitos(linha, dia, 2);
        acrescentarDigitos(linha, mes, 2);
        acrescentarDigitos(linha, ano, 4);
        return true;
    }
    case TipoCampo::Hora: {
        const auto* t = std::get_if<QTime>(&v);
        if (!t || !t->isValid()) {
            *erro = p() + QStringLiteral("valor \"%1\" não é uma hora.").arg(textoDoValor(v));
            return false;
        }
        acrescentarDigitos(linha, t->hour(), 2);
        acrescentarDigitos(linha, t->minute(), 2);
        acrescentarDigitos(linha, t->second(), 2);
        return true;
    }
    case TipoCampo::Contador:
    case TipoCampo::Dinheiro:
    case TipoCampo::Quantidade: {
        const int casas = campo.tipo == TipoCampo::Contador ? 0 : campo.casas;
        const auto n = inteiroDoCampo(campo.tipo, casas, v);
        if (!n) {
            *erro = p() + QStringLiteral("valor \"%1\" não é um número.").arg(textoDoValor(v));
            return false;
        }
        if (*n < 0 && campo.sinal == Sinal::Sem) {
            *erro = p() + QStringLiteral("valor \"%1\" negativo num campo sem sinal.").arg(textoDoValor(v));
            return false;
        }
        if (*n == std::numeric_limits<qint64>::max() || *n == std::numeric_limits<qint64>::min()) {
            *erro = p() + QStringLiteral("valor \"%1\" não cabe no campo.").arg(textoDoValor(v));
            return false;
        }
        acrescentarEscalado(linha, *n, casas);
        return true;
    }
    }
    return false;
}

bool ehControle(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

bool moverArquivo(const QString& de, const QString& para) {
    std::error_code ec;
    std::filesystem::rename(caminhoSistema(de), caminhoSistema(para), ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    // Another file system: copy, then remove the source; a source that stays takes the copy back.
    std::filesystem::copy_file(caminhoSistema(de), caminhoSistema(para), std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec)
        return false;
    if (!std::filesystem::remove(caminhoSistema(de), ec) || ec) {
        std::filesystem::remove(caminhoSistema(para), ec);
        return false;
    }
    return true;
}

// The folder of `arquivo` to disk: a rename is an entry of its folder, and until the folder is
// synced a power cut may bring back the old file, or none, under the final name.
bool sincronizaPasta(const QString& arquivo) {
    const std::filesystem::path pasta = caminhoSistema(arquivo).parent_path();
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A new, empty file of a name of its own in `pasta`, for a file about to be named `nome` there.
std::unique_ptr<QTemporaryFile> temporarioEm(const QString& pasta, const QString& nome) {
    auto t = std::make_unique<QTemporaryFile>(QDir(pasta).filePath(QLatin1Char('.') + nome + QStringLiteral(".XXXXXX")));
    t->setAutoRemove(false);
    if (!t->open())
        return nullptr;
    // A temporary file is the owner's alone; the fiscal file it becomes is read by others too.
    t->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return t;
}

} // namespace

QByteArray codificar(const QString& texto, Codificacao codificacao) {
    const char32_t limite = codificacao == Codificacao::Ascii ? 0x80 : 0x100;
    QByteArray saida;
    saida.reserve(texto.size());
    bool simples = true;
    for (QChar c : texto)
        if (c.unicode() >= limite || ehControle(c.unicode())) {
            simples = false;
            break;
        }
    if (simples)
        return texto.toLatin1();
    for (char32_t cp : texto.toUcs4()) {
        if (cp < limite && !ehControle(cp)) {
            saida.append(char(cp));
            continue;
        }
        char substituto = '?';
        if (!ehControle(cp)) {
            const QList<uint> partes = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D).toUcs4();
            bool soMarcas = !partes.isEmpty() && partes.first() < limite && !ehControle(partes.first());
            for (qsizetype i = 1; soMarcas && i < partes.size(); ++i)
                soMarcas = QChar::category(char32_t(partes[i])) == QChar::Mark_NonSpacing;
            if (soMarcas && partes.size() > 1)
                substituto = char(partes.first());
        }
        saida.append(substituto);
    }
    return saida;
}

namespace {

// The line of the layout appended to `linha` (a writer's buffer: no line of its own is made);
// false with the reason in `erro`, `linha` then as it was.
bool acrescentarLinha(QByteArray& linha, const LayoutRegistro& layout, const std::vector<Valor>& valores,
                      Codificacao codificacao, QString* erro) {
    const qsizetype inicio = linha.size();
    const auto recusa = [&] {
        linha.truncate(inicio);
        return false;
    };
    if (valores.size() != layout.campos.size()) {
        *erro = QStringLiteral("Registro %1: %2 valores para %3 campos.")
                    .arg(QLatin1String(layout.registro))
                    .arg(valores.size())
                    .arg(layout.campos.size());
        return false;
    }
    if (linha.capacity() - inicio < layout.comprimento + 2)
        linha.reserve(std::max<qsizetype>(inicio + layout.comprimento + 2, linha.capacity() * 2));
    // The line sized once; `pos` is where the next field starts (0-based).
    linha.resize(inicio + std::max(layout.comprimento, 0));
    qsizetype pos = 0;
    for (size_t i = 0; i < valores.size(); ++i) {
        const Campo& campo = layout.campos[i];
        if (campo.inicio != pos + 1) {
            *erro = prefixo(layout.registro, campo.nome) +
                    QStringLiteral("o layout o põe na posição %1, a linha está na posição %2.")
                        .arg(campo.inicio)
                        .arg(pos + 1);
            return recusa();
        }
        if (inicio + pos + campo.largura > linha.size())
            linha.resize(inicio + pos + campo.largura);
        if (!formatarCampo(layout.registro, campo, valores[i], codificacao, linha.data() + inicio + pos, erro))
            return recusa();
        pos += campo.largura;
    }
    if (pos != layout.comprimento) {
        *erro = QStringLiteral("Registro %1: a linha tem %2 caracteres e o layout pede %3.")
                    .arg(QLatin1String(layout.registro))
                    .arg(pos)
                    .arg(layout.comprimento);
        return recusa();
    }
    return true;
}

// The line `|REG|f2|...|` appended to `linha` (a writer's buffer), every field formatted in place;
// false with the reason in `erro`, `linha` then as it was.
bool acrescentarLinha(QByteArray& linha, const LayoutDelimitado& layout, const std::vector<Valor>& valores,
                      Codificacao codificacao, QString* erro) {
    if (valores.size() != layout.campos.size()) {
        *erro = QStringLiteral("Registro %1: %2 valores para %3 campos.")
                    .arg(QLatin1String(layout.registro))
                    .arg(valores.size())
                    .arg(layout.campos.size());
        return false;
    }
    const qsizetype inicio = linha.size();
    linha += '|';
    linha.append(layout.registro, qsizetype(std::strlen(layout.registro)));
    linha += '|';
    for (size_t i = 0; i < valores.size(); ++i) {
        if (!formatarDelimitado(layout.registro, layout.campos[i], valores[i], codificacao, linha, erro)) {
            linha.truncate(inicio);
            return false;
        }
        linha += '|';
    }
    return true;
}

} // namespace

std::optional<QByteArray> montarLinha(const LayoutRegistro& layout, const std::vector<Valor>& valores,
                                      Codificacao codificacao, QString* erro) {
    QString descarte;
    if (!erro)
        erro = &descarte;
    QByteArray linha;
    if (!acrescentarLinha(linha, layout, valores, codificacao, erro))
        return std::nullopt;
    return linha;
}

std::optional<QByteArray> montarLinha(const LayoutDelimitado& layout, const std::vector<Valor>& valores,
                                      Codificacao codificacao, QString* erro) {
    QString descarte;
    if (!erro)
        erro = &descarte;
    QByteArray linha;
    if (!acrescentarLinha(linha, layout, valores, codificacao, erro))
        return std::nullopt;
    return linha;
}

std::optional<QString> recusaParteNome(const QString& parte, const QString& rotulo) {
    if (parte.contains(u'/') || parte.contains(u'\\') || parte.contains(QStringLiteral("..")) || parte.contains(QChar()))
        return QStringLiteral("Nome de arquivo recusado: o %1 \"%2\" contém \"/\", \"\\\" ou \"..\".").arg(rotulo, parte);
    return std::nullopt;
}

bool moverParaFinal(const QString& origem, const QString& caminhoFinal) {
    const QFileInfo fi(caminhoFinal);
    auto temp = temporarioEm(fi.absolutePath(), fi.fileName());
    if (!temp)
        return false;
    const QString nomeTemp = temp->fileName();
    temp->close();
    temp.reset();
    if (!moverArquivo(origem, nomeTemp)) {
        QFile::remove(nomeTemp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(caminhoSistema(nomeTemp), caminhoSistema(caminhoFinal), ec);
    if (!ec)
        return sincronizaPasta(caminhoFinal);
    // The final name refused it: the file goes back to where it was found.
    if (!moverArquivo(nomeTemp, origem))
        return false; // both moves refused: the file stays under the temporary name, not lost
    return false;
}

bool BlocoArquivoFiscal::recusar(const QString& erro) {
    m_erro = erro;
    m_recusado = true;
    return false;
}

void BlocoArquivoFiscal::esvaziar() {
    m_bytes.resize(0);
    m_linhas = 0;
    m_erro.clear();
    m_recusado = false;
}

template <class Layout>
bool BlocoArquivoFiscal::linhaDe(const Layout& layout, const std::vector<Valor>& valores) {
    if (m_recusado)
        return false;
    if (!acrescentarLinha(m_bytes, layout, valores, m_codificacao, &m_erro))
        return recusar(m_erro);
    m_bytes.append("\r\n", 2);
    ++m_linhas;
    return true;
}

bool BlocoArquivoFiscal::escrever(const LayoutRegistro& layout, const std::vector<Valor>& valores) {
    return linhaDe(layout, valores);
}

bool BlocoArquivoFiscal::escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores) {
    return linhaDe(layout, valores);
}

bool BlocoArquivoFiscal::escreverLinha(const LayoutRegistro& layout, QByteArrayView linha) {
    if (m_recusado)
        return false;
    if (linha.size() != layout.comprimento)
        return recusar(QStringLiteral("Registro %1: a linha tem %2 caracteres e o layout pede %3.")
                           .arg(QLatin1String(layout.registro))
                           .arg(linha.size())
                           .arg(layout.comprimento));
    return escreverCodificada(linha);
}

bool BlocoArquivoFiscal::escreverTexto(const QString& linha) {
    return escreverCodificada(codificar(linha, m_codificacao));
}

bool BlocoArquivoFiscal::escreverCodificada(QByteArrayView linha) {
    if (m_recusado)
        return false;
    m_bytes.append(linha);
    m_bytes.append("\r\n", 2);
    ++m_linhas;
    return true;
}

EscritorArquivoFiscal::EscritorArquivoFiscal(QString caminhoFinal, Codificacao codificacao)
    : m_final(std::move(caminhoFinal)), m_codificacao(codificacao), m_buffer(codificacao) {}

EscritorArquivoFiscal::~EscritorArquivoFiscal() { descartar(); }

QString EscritorArquivoFiscal::caminhoTemporario() const { return m_arquivo ? m_arquivo->fileName() : QString(); }

bool EscritorArquivoFiscal::abrir() {
    const QFileInfo fi(m_final);
    if (m_final.isEmpty() || fi.fileName().isEmpty())
        return falhar(QStringLiteral("Nome de arquivo recusado: \"%1\".").arg(m_final));
    auto temp = temporarioEm(fi.absolutePath(), fi.fileName());
    if (!temp)
        return falhar(QStringLiteral("Não foi possível criar o arquivo em %1.").arg(QDir::toNativeSeparators(fi.absolutePath())));
    m_arquivo = std::move(temp);
    m_buffer.reservar(kBufferEscrita + 1024);
    return true;
}

bool EscritorArquivoFiscal::falhar(const QString& erro) {
    m_erro = erro;
    m_falhou = true;
    descartar();
    return false;
}

bool EscritorArquivoFiscal::depois(bool aceita) {
    if (!aceita)
        return falhar(m_buffer.erro());
    return m_buffer.bytes().size() < kBufferEscrita || despejar();
}

QString EscritorArquivoFiscal::erroGravacao() const {
    return QStringLiteral("Erro ao gravar o arquivo %1.").arg(QDir::toNativeSeparators(m_final));
}

bool EscritorArquivoFiscal::gravarBytes(const QByteArray& bytes) {
    return bytes.isEmpty() || m_arquivo->write(bytes) == bytes.size() || falhar(erroGravacao());
}

bool EscritorArquivoFiscal::despejar() {
    if (!gravarBytes(m_buffer.bytes()))
        return false;
    m_gravadas += m_buffer.linhas();
    // Emptied, its room kept for the next lines.
    m_buffer.esvaziar();
    return true;
}

bool EscritorArquivoFiscal::escrever(const LayoutRegistro& layout, const std::vector<Valor>& valores) {
    return !m_falhou && m_arquivo && depois(m_buffer.escrever(layout, valores));
}

bool EscritorArquivoFiscal::escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores) {
    return !m_falhou && m_arquivo && depois(m_buffer.escrever(layout, valores));
}

bool EscritorArquivoFiscal::escreverLinha(const LayoutRegistro& layout, QByteArrayView linha) {
    return !m_falhou && m_arquivo && depois(m_buffer.escreverLinha(layout, linha));
}

bool EscritorArquivoFiscal::escreverTexto(const QString& linha) {
    return !m_falhou && m_arquivo && depois(m_buffer.escreverTexto(linha));
}

bool EscritorArquivoFiscal::escreverCodificada(QByteArrayView linha) {
    return !m_falhou && m_arquivo && depois(m_buffer.escreverCodificada(linha));
}

bool EscritorArquivoFiscal::acrescentar(const BlocoArquivoFiscal& bloco) {
    if (m_falhou || !m_arquivo)
        return false;
    if (!bloco.erro().isEmpty())
        return falhar(bloco.erro());
    // A large block goes straight to the file after what is buffered, not through the buffer.
    if (!despejar() || !gravarBytes(bloco.bytes()))
        return false;
    m_gravadas += bloco.linhas();
    return true;
}

bool EscritorArquivoFiscal::concluir(Contexto* ctx, Assinatura assinatura) {
    if (m_falhou || !m_arquivo)
        return false;
    const QString falhaGravacao = erroGravacao();
    if (!despejar() || !m_arquivo->flush())
        return falhar(falhaGravacao);
    const QString temp = m_arquivo->fileName();
    // The lines reach the disk while the signing library reads them back (from memory) and signs:
    // a large file's sync and digest take their time side by side.
    std::future<int> sincronia = std::async(std::launch::async, [fd = m_arquivo->handle()] { return ::fsync(fd); });
    std::optional<EAD::Resultado> assinado;
    if (assinatura != Assinatura::Nenhuma && ctx)
        assinado = EAD::assinar(*ctx, temp);
    if (sincronia.get() != 0)
        return falhar(falhaGravacao);
    m_arquivo->close();
    if (m_arquivo->error() != QFileDevice::NoError)
        return falhar(falhaGravacao);
    if (assinatura != Assinatura::Nenhuma &&
        !(assinado && (assinatura == Assinatura::SomenteUm ? assinado->assinadoUm() : assinado->assinadoNaoZero())))
        return falhar(QStringLiteral("Erro de execução!"));
    std::error_code ec;
    std::filesystem::rename(caminhoSistema(temp), caminhoSistema(m_final), ec);
    if (ec || !sincronizaPasta(m_final))
        return falhar(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(m_final)));
    m_arquivo.reset();
    return true;
}

void EscritorArquivoFiscal::descartar() {
    if (!m_arquivo)
        return;
    const QString temp = m_arquivo->fileName();
    m_arquivo->close();
    m_arquivo.reset();
    if (!temp.isEmpty())
        QFile::remove(temp);
    m_buffer.esvaziar();
}

QString semPontuacao(const QString& s) {
    QString d;
    d.reserve(s.size());
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            d += c;
    return d;
}

bool digitosNoCampo(char* d, int largura, qint64 n) {
    if (n < 0)
        return false;
    for (int i = largura - 1; i >= 0; --i) {
        d[i] = char('0' + n % 10);
        n /= 10;
    }
    return n == 0;
}

bool asciiNoCampo(char* d, int largura, std::string_view t) {
    if (!asciiVisivel(t))
        return false;
    const size_t n = std::min(t.size(), size_t(largura));
    std::memcpy(d, t.data(), n);
    std::memset(d + n, ' ', size_t(largura) - n);
    return true;
}

} // namespace lumivo::ArquivoFiscal
