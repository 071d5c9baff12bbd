#pragma once
// The layout of an NF-e 4.00 note of model 65 as data: every field the program hands to the
// converter, by its layout identifier (B02, I10a...), with its element name, the part of the
// note it belongs to and the form of its value; and every group with its members in the
// order the official schema fixes. The converter places the fields by this catalogue alone, so
// the order in which they are handed over never changes the note.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumivo::nfce {

// Where a field lives: once per note, once per item (det) or once per payment (detPag).
enum class Escopo { Nota, Item, Pagamento };

enum class Forma {
    Texto,    // printable text of tamMin..tamMax characters (Latin-1 range, no blanks at the ends)
    Digitos,  // tamMin..tamMax decimal digits, as given
    Inteiro,  // up to tamMax digits, written without leading zeros
    Decimal,  // inteiros digits before the point, decMin..decMax after it
    DataHora, // yyyy-mm-ddThh:mm:ss followed by the UTC offset
};

struct Campo {
    QString id;   // layout identifier: "B02"
    QString nome; // element (or attribute) name: "cUF"
    Escopo escopo = Escopo::Nota;
    Forma forma = Forma::Texto;
    int tamMin = 1, tamMax = 60;      // Texto, Digitos, Inteiro
    int inteiros = 13, decMin = 2, decMax = 2; // Decimal
    bool semZero = false;             // Decimal whose schema type refuses zero (the "Opc" types)
    bool gerado = false;              // composed by the converter, never handed over
    int indice = -1;                  // position in the catalogue order (Catalogo::ids)
};

// One member of a group, in schema order.
struct Membro {
    enum class Tipo {
        Campo,     // an element holding a field's value
        Atributo,  // an attribute holding a field's value
        Grupo,     // a child group, by tag
        Sequencia, // an untagged run of members that is all there or all absent
        Escolha,   // exactly one of several fields
        Repetido,  // a group written once per item or per payment
    };
    Tipo tipo = Tipo::Campo;
    bool opcional = false;
    QStringList ids;              // field ids (Campo, Atributo, Escolha) or the group tag
    std::vector<Membro> filhos;   // Sequencia
};

// A group in schema order; a group with variantes is written as the one variant its selector
// field picks (ICMS by CST or CSOSN, PIS and COFINS by their CST).
struct Variante {
    QString seletor;  // field id whose value picks it
    QStringList valores;
    QString grupo;    // tag of the variant group
};

struct Grupo {
    QString tag;
    QString id; // layout identifier of the group where it has one
    std::vector<Membro> membros;
    std::vector<Variante> variantes;
};

class Catalogo {
public:
    static const Catalogo& instancia();

    const Campo* campo(const QString& id) const;
    const Grupo* grupo(const QString& tag) const;
    // Every field id, in catalogue order.
    QStringList ids() const { return m_ordem; }
    // The field an element of the given parent group holds, for naming schema errors.
    QString idDoElemento(const QString& tagPai, const QString& nome) const;

private:
    Catalogo();
    QHash<QString, Campo> m_campos;
    QStringList m_ordem;
    QHash<QString, Grupo> m_grupos;
    QHash<QString, QString> m_porElemento;
};

} // namespace lumivo::nfce
