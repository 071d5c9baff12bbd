-- The product's last purchase, declared once for both databases (db/local and db/server link this
-- file after the PRODUTOS script): what the purchase item window stores in the product and starts
-- the next purchase of it from.
--   Indice_BC     ICMS base as a percentage of the item total, unrounded
--   ST_ENTRADA    ICMS rate of the purchase, %
--   Indice_BC_ST  ICMS-ST base as a percentage of the item total (CST 060 and 010 only)
--   ST_ICMS_ST    ICMS-ST rate, %
--   Indice_IPI    IPI value as a percentage of the item total
--   ST_IPI        IPI rate, %
--   DATA_COMPRA   emission date of the last purchase invoice
-- The purchase lookup finds a product by the supplier's code as well as by its own.
ALTER TABLE PRODUTOS ADD COLUMN Indice_BC NUMERIC;
ALTER TABLE PRODUTOS ADD COLUMN ST_ENTRADA NUMERIC(15,2);
ALTER TABLE PRODUTOS ADD COLUMN Indice_BC_ST NUMERIC(15,2);
ALTER TABLE PRODUTOS ADD COLUMN ST_ICMS_ST NUMERIC(15,2);
ALTER TABLE PRODUTOS ADD COLUMN Indice_IPI NUMERIC(15,2);
ALTER TABLE PRODUTOS ADD COLUMN ST_IPI NUMERIC(15,2);
ALTER TABLE PRODUTOS ADD COLUMN DATA_COMPRA DATE;
CREATE INDEX IX_Produtos_CodigoForn ON PRODUTOS (CODIGO_FORN);
