/*
 * Gives each maker's library a class whose public members are pointers to the library's functions.
 * BibliotecaECF owns the loaded file and the error texts; the derived classes add the pointers,
 * filled in their constructors and cleared through limparFuncoes. For the two large libraries one
 * macro list per maker produces the declarations, the lookups and the clearing, which keeps the
 * three in step. A caller builds the object, tests a pointer or asks falha, and passes a
 * BufferTexto where the library writes text back.
 */
#pragma once
// The fiscal-printer libraries, loaded at run time from the terminal's platform folder. A
// library or function that is not there behaves as on a terminal without it: the call cannot be
// made and the caller gets the run-time error such a terminal raises (53 "Arquivo não
// encontrado: BEMAFI32.DLL", 453 for a missing entry point), to show or to treat as failure.

#include <QLibrary>
#include <QString>

#include <optional>

namespace lumivo {

// The declaration is enough here because Ambiente is only taken by reference; the constructors
// that read its folders are in the .cpp file.
struct Ambiente;

// A call that could not be made.
struct FalhaBiblioteca {
    // Stays 0 only in a default-built object; falha fills in one of the two numbers whenever it
    // returns a value.
    int numero = 0;    // 53: library not found; 453: function not in the library
    // Names the library as Windows does, for instance BEMAFI32.DLL, and not the file that was
    // looked for in the folder. For 453 it also names the function.
    QString descricao; // the terminal's run-time error text
};

// The file that stands for a Windows library name ("BEMAFI32.DLL" -> <pasta>/libBemaFI32.so),
// matched without regard to case; empty when the folder has none.
QString arquivoBiblioteca(const QString& pasta, const QString& nomeWindows);

// Base of every run-time library. A derived class must resolve its pointers in its own
// constructor, after this one has loaded the file, and must null the same pointers in
// limparFuncoes. Construction does not fail when the library is missing: the object exists,
// disponivel answers false and the pointers are null.
class BibliotecaECF {
public:
    // pasta empty = the build's platform folder; raizWindows is handed to the library (where
    // its "C:\" lies) when it has the configuration call.
    BibliotecaECF(QString nomeWindows, const QString& pasta, const QString& raizWindows);
    // Virtual so that a derived object can be deleted through a base pointer. Destruction does not
    // unload the library or call limparFuncoes; descarregar has to be called for that while the
    // object is alive.
    virtual ~BibliotecaECF();
    // descarregar clears the pointers of its own object only, so a copy could go on holding
    // pointers into a library already unloaded.
    BibliotecaECF(const BibliotecaECF&) = delete;
    BibliotecaECF& operator=(const BibliotecaECF&) = delete;

    // The name given to the constructor, unchanged, even when no file was found for it.
    const QString& nome() const { return m_nome; }
    // Empty when the folder had no matching file. A path here does not prove that the library
    // loaded, since the name is set before load() is tried; disponivel tells that.
    QString arquivo() const { return m_lib.fileName(); }
    // Speaks for the library as a whole. A loaded library may still lack a function, so a single
    // call needs its pointer tested, or possui.
    bool disponivel() const { return m_lib.isLoaded(); }
    // The failure of a call to `funcao`: none when the library has it.
    std::optional<FalhaBiblioteca> falha(const char* funcao) const;
    // Looks the name up in the library again instead of testing a member, so it also works for
    // functions that have no pointer here. False covers both a missing library and a missing
    // function; falha tells them apart.
    bool possui(const char* funcao) const { return !falha(funcao).has_value(); }
    // Drops the library (its printer keeps its memory in its files).
    void descarregar();
    // Where a bare file name handed to the library lands: the program's folder (the working
    // folder on the original platform). A library without the stand-ins' call keeps its own.
    void definirPastaPrograma(const QString& pasta);

protected:
    // F is deduced from the member, so the signature used in a call is the one declared in this
    // header. Nothing compares it with the library's real function: a wrong type compiles and goes
    // wrong only when called. The name must match the exported one exactly, upper and lower case
    // included, unlike the file name.
    template <typename F>
    void resolver(F*& membro, const char* funcao) {
        // The isLoaded() test matters because QLibrary::resolve tries to load a library that is
        // not loaded. Without it, each lookup after a failed load would try the load again.
        membro = m_lib.isLoaded() ? reinterpret_cast<F*>(m_lib.resolve(funcao)) : nullptr;
    }
    // Must null every pointer the class resolves, since one left out would still point into the
    // library after descarregar unloads it. It can't serve the base constructor or destructor,
    // where the derived part does not exist.
    virtual void limparFuncoes() = 0;

private:
    // Kept apart from the file name because the messages of falha show this one.
    QString m_nome;
    // Has no file name when the search found nothing, and then isLoaded() stays false.
    QLibrary m_lib;
};

// Signatures shared by both makers: integer result; texts in ISO-8859-1; answer buffers filled
// with blanks by the caller; 16-bit status values by pointer.
using FnNada = int();
using FnTexto = int(char*);
using FnTexto2 = int(char*, char*);
using FnTexto3 = int(char*, char*, char*);
using FnArg = int(const char*);
using FnArg2 = int(const char*, const char*);
using FnArg3 = int(const char*, const char*, const char*);
using FnArg4 = int(const char*, const char*, const char*, const char*);
using FnArg5 = int(const char*, const char*, const char*, const char*, const char*);
using FnArg6 = int(const char*, const char*, const char*, const char*, const char*, const char*);
using FnArg9 = int(const char*, const char*, const char*, const char*, const char*, const char*,
                   const char*, const char*, const char*);
using FnArg7 = int(const char*, const char*, const char*, const char*, const char*, const char*, const char*);
using FnArg21 = int(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                    const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                    const char*, const char*, const char*, const char*, const char*, const char*, const char*);
using FnInteiro = int(int);
using FnStatus1 = int(short*);
using FnStatus3 = int(short*, short*, short*);
using FnStatus4 = int(short*, short*, short*, short*);
using FnVendeItemDaruma = int(const char*, const char*, const char*, const char*, const char*, int,
                              const char*, const char*, const char*);
using FnInfoBalanca = int(const char*, int, char*, char*, char*);
using FnInformacaoDaruma = int(const char*, char*);

// The one list of Bematech functions: each entry gives the exported name and its function type,
// and X decides what becomes of it. The entry for Bematech_FI_Sangria with FnArg becomes a null
// FnArg pointer member in the class, a lookup of the text "Bematech_FI_Sangria" in carregarFuncoes
// and an assignment of null in limparFuncoes. A new function therefore needs one new line here and
// nothing else. Every line but the last must end in a backslash, with no blank after it.
#define LUMIVO_FUNCOES_BEMATECH(X)                                                                \
    X(Bematech_FI_VerificaImpressoraLigada, FnNada)                                               \
    X(Bematech_FI_VerificaEstadoImpressoraMFD, FnStatus4)                                         \
    X(Bematech_FI_FlagsFiscais, FnStatus1)                                                        \
    X(Bematech_FI_VerificaEstadoGaveta, FnStatus1)                                                \
    X(Bematech_FI_VerificaModoOperacao, FnTexto)                                                  \
    X(Bematech_FI_NumeroLoja, FnTexto)                                                            \
    X(Bematech_FI_NumeroCaixa, FnTexto)                                                           \
    X(Bematech_FI_SimboloMoeda, FnTexto)                                                          \
    X(Bematech_FI_NumeroSerieMFD, FnTexto)                                                        \
    X(Bematech_FI_NumeroSerieMemoriaMFD, FnTexto)                                                 \
    X(Bematech_FI_ClicheProprietario, FnTexto)                                                    \
    X(Bematech_FI_DataHoraImpressora, FnTexto2)                                                   \
    X(Bematech_FI_NumeroCupom, FnTexto)                                                           \
    X(Bematech_FI_ContadorCupomFiscalMFD, FnTexto)                                                \
    X(Bematech_FI_NumeroReducoes, FnTexto)                                                        \
    X(Bematech_FI_GrandeTotal, FnTexto)                                                           \
    X(Bematech_FI_VendaBruta, FnTexto)                                                            \
    X(Bematech_FI_ContadorComprovantesCreditoMFD, FnTexto)                                        \
    X(Bematech_FI_ContadorRelatoriosGerenciaisMFD, FnTexto)                                       \
    X(Bematech_FI_NumeroOperacoesNaoFiscais, FnTexto)                                             \
    X(Bematech_FI_DataHoraReducao, FnTexto2)                                                      \
    X(Bematech_FI_DataMovimentoUltimaReducaoMFD, FnTexto)                                         \
    X(Bematech_FI_DataHoraUltimoDocumentoMFD, FnTexto)                                            \
    X(Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional, FnTexto3)                           \
    X(Bematech_FI_NumeroSubstituicoesProprietario, FnTexto)                                       \
    X(Bematech_FI_MarcaModeloTipoImpressoraMFD, FnTexto3)                                         \
    X(Bematech_FI_VersaoFirmwareMFD, FnTexto)                                                     \
    X(Bematech_FI_ReducoesRestantesMFD, FnTexto)                                                  \
    X(Bematech_FI_DataMovimento, FnTexto)                                                         \
    X(Bematech_FI_SubTotal, FnTexto)                                                              \
    X(Bematech_FI_InicioFimGTsMFD, FnTexto2)                                                      \
    X(Bematech_FI_RetornoAliquotas, FnTexto)                                                      \
    X(Bematech_FI_VerificaIndiceAliquotasIss, FnTexto)                                            \
    X(Bematech_FI_VerificaFormasPagamentoMFD, FnTexto)                                            \
    X(Bematech_FI_AbreCupomMFD, FnArg3)                                                           \
    X(Bematech_FI_VendeItemDepartamento, FnArg9)                                                  \
    X(Bematech_FI_CancelaItemAnterior, FnNada)                                                    \
    X(Bematech_FI_CancelaItemGenerico, FnArg)                                                     \
    X(Bematech_FI_CancelaCupom, FnNada)                                                           \
    X(Bematech_FI_IniciaFechamentoCupomMFD, FnArg4)                                               \
    X(Bematech_FI_EfetuaFormaPagamento, FnArg2)                                                   \
    X(Bematech_FI_TerminaFechamentoCupom, FnArg)                                                  \
    X(Bematech_FI_LeituraX, FnNada)                                                               \
    X(Bematech_FI_ReducaoZ, FnArg2)                                                               \
    X(Bematech_FI_LeituraMemoriaFiscalSerialData, FnArg2)                                         \
    X(Bematech_FI_LeituraXSerial, FnNada)                                                         \
    X(Bematech_FI_RetornoImpressora, FnStatus3)                                                   \
    X(Bematech_FI_RetornoImpressoraMFD, FnStatus4)                                                \
    X(Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD, FnArg)                                   \
    X(Bematech_FI_LeituraMemoriaFiscalDataMFD, FnArg3)                                            \
    X(Bematech_FI_LeituraMemoriaFiscalReducaoMFD, FnArg3)                                         \
    X(Bematech_FI_LeituraMemoriaFiscalSerialDataMFD, FnArg3)                                      \
    X(Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD, FnArg3)                                   \
    X(Bematech_FI_ModeloImpressora, FnTexto)                                                      \
    X(Bematech_FI_DownloadMFD, FnArg5)                                                            \
    X(Bematech_FI_FormatoDadosMFD, FnArg7)                                                        \
    X(Bematech_FI_RegistrosTipo60, FnNada)                                                        \
    X(Bematech_FI_DadosUltimaReducaoMFD, FnTexto)                                                 \
    X(Bematech_FI_ProgramaHorarioVerao, FnNada)                                                   \
    X(Bematech_FI_Suprimento, FnArg2)                                                             \
    X(Bematech_FI_Sangria, FnArg)                                                                 \
    X(Bematech_FI_AbreComprovanteNaoFiscalVinculadoMFD, FnArg6)                                   \
    X(Bematech_FI_UsaComprovanteNaoFiscalVinculado, FnArg)                                        \
    X(Bematech_FI_FechaComprovanteNaoFiscalVinculado, FnNada)                                     \
    X(Bematech_FI_AbreRelatorioGerencialMFD, FnArg)                                               \
    X(Bematech_FI_AcionaGaveta, FnNada)                                                           \
    X(Bematech_FI_AcionaGuilhotinaMFD, FnInteiro)                                                 \
    X(Bematech_FI_ProgramaFormaPagamentoMFD, FnArg2)                                              \
    X(Bematech_FI_BaudRateBalanca, FnInteiro)                                                     \
    X(Bematech_FI_InfoBalanca, FnInfoBalanca)

// The Daruma list, used in the same three ways. Types can't be carried over from the Bematech list
// by likeness of name: VerificaEstadoImpressora takes three status values here while the Bematech
// MFD call takes four, and IniciaFechamentoCupom takes three texts against four. The prefix varies
// too (Daruma_FI_, Daruma_FIMFD_, Daruma_Registry_) and is part of the name looked up.
#define LUMIVO_FUNCOES_DARUMA(X)                                                                  \
    X(Daruma_FI_VerificaImpressoraLigada, FnNada)                                                 \
    X(Daruma_FI_VerificaEstadoImpressora, FnStatus3)                                              \
    X(Daruma_FI_StatusCupomFiscal, FnTexto)                                                       \
    X(Daruma_FI_VerificaEstadoGaveta, FnStatus1)                                                  \
    X(Daruma_FI_VerificaModoOperacao, FnTexto)                                                    \
    X(Daruma_FI_VerificaDiaAberto, FnTexto)                                                       \
    X(Daruma_FI_VerificaModeloECF, FnNada)                                                        \
    X(Daruma_FI_NumeroLoja, FnTexto)                                                              \
    X(Daruma_FI_NumeroCaixa, FnTexto)                                                             \
    X(Daruma_FI_SimboloMoeda, FnTexto)                                                            \
    X(Daruma_FI_ClicheProprietario, FnTexto)                                                      \
    X(Daruma_FI_COO, FnTexto2)                                                                    \
    X(Daruma_FI_GrandeTotal, FnTexto)                                                             \
    X(Daruma_FI_VendaBruta, FnTexto)                                                              \
    X(Daruma_FI_RetornaCRO, FnTexto)                                                              \
    X(Daruma_FI_DataHoraReducao, FnTexto2)                                                        \
    X(Daruma_FI_DadosUltimaReducao, FnTexto)                                                      \
    X(Daruma_FI_DataMovimento, FnTexto)                                                           \
    X(Daruma_FI_SubTotal, FnTexto)                                                                \
    X(Daruma_FI_RetornoAliquotas, FnTexto)                                                        \
    X(Daruma_FI_VerificaIndiceAliquotasIss, FnTexto)                                              \
    X(Daruma_FIMFD_RetornaInformacao, FnInformacaoDaruma)                                         \
    X(Daruma_FI_AbreCupom, FnArg)                                                                 \
    X(Daruma_FI_VendeItem, FnVendeItemDaruma)                                                     \
    X(Daruma_FI_CancelaItemGenerico, FnArg)                                                       \
    X(Daruma_FI_CancelaCupom, FnNada)                                                             \
    X(Daruma_FI_IniciaFechamentoCupom, FnArg3)                                                    \
    X(Daruma_FI_EfetuaFormaPagamento, FnArg2)                                                     \
    X(Daruma_FI_TerminaFechamentoCupom, FnArg)                                                    \
    X(Daruma_FI_AberturaDoDia, FnArg2)                                                            \
    X(Daruma_FI_LeituraX, FnNada)                                                                 \
    X(Daruma_FI_LeituraXSerial, FnNada)                                                           \
    X(Daruma_Registry_MFD_LeituraMFCompleta, FnArg)                                               \
    X(Daruma_FI_LeituraMemoriaFiscalData, FnArg2)                                                 \
    X(Daruma_FI_LeituraMemoriaFiscalReducao, FnArg2)                                              \
    X(Daruma_FI_LeituraMemoriaFiscalSerialData, FnArg2)                                           \
    X(Daruma_FI_LeituraMemoriaFiscalSerialReducao, FnArg2)                                        \
    X(Daruma_FIMFD_DownloadDaMFD, FnArg2)                                                         \
    X(Daruma_Registry_AlterarRegistry, FnArg3)                                                    \
    X(Daruma_FIMFD_GerarAtoCotepePafData, FnArg2)                                                 \
    X(Daruma_FIMFD_GerarAtoCotepePafCOO, FnArg2)                                                  \
    X(Daruma_FI_ReducaoZ, FnArg2)                                                                 \
    X(Daruma_FI_Suprimento, FnArg2)                                                               \
    X(Daruma_FI_Sangria, FnArg)                                                                   \
    X(Daruma_FI_AbreComprovanteNaoFiscalVinculado, FnArg3)                                        \
    X(Daruma_FI_UsaComprovanteNaoFiscalVinculado, FnArg)                                          \
    X(Daruma_FI_FechaComprovanteNaoFiscalVinculado, FnNada)                                       \
    X(Daruma_FI_AbreRelatorioGerencial, FnNada)                                                   \
    X(Daruma_FIMFD_AbreRelatorioGerencial, FnArg)                                                 \
    X(Daruma_FI_AcionaGaveta, FnNada)                                                             \
    X(Daruma_Registry_AplMensagem1, FnArg)                                                        \
    X(Daruma_Registry_AplMensagem2, FnArg)

// The listed types are function types, so the star that makes a pointer is added here. The
// semicolon is here as well, which is why the lists have no separators. This macro is undefined
// once the classes are declared, while the two lists stay defined because the .cpp file expands
// them again.
#define LUMIVO_DECLARA_FUNCAO(nome, tipo) tipo* nome = nullptr;

// BEMAFI32.DLL. Each member is null when the library or the function is missing.
class BibliotecaBematech : public BibliotecaECF {
public:
    // The file search ignores case, so this spelling matters only for what nome and the error
    // messages show.
    static constexpr const char* kNomeWindows = "BEMAFI32.DLL";
    // Loads and resolves in one step; the pointers are final once the constructor returns, until
    // descarregar clears them.
    BibliotecaBematech(const QString& pasta, const QString& raizWindows);
    // Takes the platform folder and the Windows root from amb. The program folder is not passed
    // on, so a caller whose library writes to bare file names has to call definirPastaPrograma
    // itself.
    explicit BibliotecaBematech(const Ambiente& amb);

    // Expands to one public pointer per entry. Being plain data members, they can also be named by
    // pointer to member, as the scale's code does with Bematech_FI_BaudRateBalanca.
    LUMIVO_FUNCOES_BEMATECH(LUMIVO_DECLARA_FUNCAO)

private:
    // Called from the constructor's body, when the null initialisers of the members have already
    // run.
    void carregarFuncoes();
    // Expands the same list as the declarations, so no pointer can be left out.
    void limparFuncoes() override;
};

// Daruma32.dll.
class BibliotecaDaruma : public BibliotecaECF {
public:
    static constexpr const char* kNomeWindows = "Daruma32.dll";
    // Empty folder and empty root are both accepted: the first means the build's platform folder,
    // the second skips the call that sets the root.
    BibliotecaDaruma(const QString& pasta, const QString& raizWindows);
    // Delegates to the constructor above with two folders of amb; the program folder is left out
    // here too.
    explicit BibliotecaDaruma(const Ambiente& amb);

    // One pointer per entry of the Daruma list, null until carregarFuncoes finds the function.
    LUMIVO_FUNCOES_DARUMA(LUMIVO_DECLARA_FUNCAO)

private:
    void carregarFuncoes();
    void limparFuncoes() override;
};

// BEMAMFD.DLL or BEMAMFD2.DLL: the type-E records of a downloaded detail memory.
class BibliotecaBemaMFD : public BibliotecaECF {
public:
    // The class does not choose between the two names or fall back from one to the other: the
    // caller passes the one it wants.
    static constexpr const char* kNomeMFD = "BEMAMFD.DLL";
    static constexpr const char* kNomeMFD2 = "BEMAMFD2.DLL";
    // Unlike the two printer classes, this constructor also hands over the program folder, so bare
    // file names land there without a further call.
    BibliotecaBemaMFD(const QString& nomeWindows, const Ambiente& amb);

    // Takes 21 texts in a row, so the compiler can't notice two arguments that were swapped.
    FnArg21* BemaGeraRegistrosTipoE = nullptr;

private:
    // Written by hand because there is no list for this class; a pointer added above has to be
    // cleared there as well.
    void limparFuncoes() override;
};

#undef LUMIVO_DECLARA_FUNCAO

// A text buffer in the libraries' convention: `largura` blanks handed over as 8-bit text and
// read back afterwards.
class BufferTexto {
public:
    // The width counts the characters of the answer without a closing zero, for which QByteArray
    // keeps one byte of its own after the data.
    explicit BufferTexto(int largura) : m_dados(largura, ' ') {}
    // The pointer stays good for the object's life, since the size never changes. The library may
    // fill largura() bytes; more than that, beyond a closing zero, would overrun the buffer, so
    // the width has to suit the function called.
    char* dados() { return m_dados.data(); }
    // Reads up to the first zero byte, or the full width if there is none. With a width of 7, an
    // answer 1250 closed by a zero gives "1250", while the same four characters without a zero
    // keep the three blanks behind them, so callers that need a bare value trim it.
    QString texto() const { return QString::fromLatin1(m_dados.constData(), qstrnlen(m_dados.constData(), m_dados.size())); }
    // The width asked for at construction, not the length of the answer.
    int largura() const { return int(m_dados.size()); }

private:
    // Filled with blanks from the start, so a call that writes nothing reads back as blanks and
    // not as leftover memory.
    QByteArray m_dados;
};

} // namespace lumivo
