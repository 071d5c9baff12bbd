-- Totals of each closed fiscal day, declared once for both databases: db/local and db/server link
-- this file, and the server's own script gives its keys their numbering. The Z captures write
-- them on the terminal and the day upload moves them to the server.

-- One row per tax totalizer of a reduction. Readers take the rows in ID order, and the captures
-- set ST_IF and VT_A by position: ID, Data_Z, Serie_IF, ST_IF and VT_A stay the first five.
-- ST_IF holds a rate as four digits ("1800") or a code without blanks ("F", "CANC"); Z here and
-- in Tb_Totalizadores is the reduction counter in six digits, as in Tb_Z.
CREATE TABLE Tb_60A (
    ID INTEGER PRIMARY KEY,
    Data_Z DATE,
    Serie_IF VARCHAR(21),
    ST_IF VARCHAR(5),
    VT_A NUMERIC(15,2),
    Tp_ST VARCHAR(5),
    Modelo VARCHAR(40),
    MF VARCHAR(5),
    Usuario VARCHAR(2),
    Z VARCHAR(10)
);

-- One row per totalizer of a reduction that is not a tax rate (ISS discounts, surcharges, ISS
-- cancellations, non-fiscal operations).
CREATE TABLE Tb_Totalizadores (
    ID_Totalizador INTEGER PRIMARY KEY,
    NFiscal VARCHAR(21),
    Data_Mov DATE,
    Data_Z DATE,
    Totalizador VARCHAR(10),
    Valor NUMERIC(15,2),
    Z VARCHAR(10),
    MF VARCHAR(5),
    Modelo VARCHAR(40),
    Usuario VARCHAR(2)
);
