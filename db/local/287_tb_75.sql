-- The product codes of a period, staged for the period-sales files and the Sintegra record 75:
-- filled at the start of a run and emptied at its end. One row per code; ST is the rate text the
-- files print ("1700", "F", "I", "N").
CREATE TABLE Tb_75 (
    CODIGO BIGINT NOT NULL PRIMARY KEY,
    ST VARCHAR(4)
);
