-- A small order-management schema that holds every construct the dictionary keeps, as
-- PostgreSQL has them: the import, ddl and diff tests build it, read it and change it.
CREATE TYPE order_status AS ENUM ('new', 'paid', 'shipped');
CREATE DOMAIN email_address AS VARCHAR(120) CHECK (VALUE LIKE '%@%');

CREATE TABLE customers (
    id SERIAL PRIMARY KEY,
    "Name" VARCHAR(80) NOT NULL,
    email email_address NOT NULL,
    country CHAR(2) NOT NULL DEFAULT 'DE',
    referred_by INTEGER REFERENCES customers (id) ON DELETE SET NULL,
    created TIMESTAMP WITH TIME ZONE NOT NULL DEFAULT now(),
    "Straße" VARCHAR(60) COLLATE "C",
    location POINT,
    discount REAL DEFAULT -0.5
);
CREATE UNIQUE INDEX customers_email ON customers (lower(email));
CREATE INDEX customers_name ON customers ("Name", country DESC NULLS LAST);
CREATE INDEX customers_lower_name ON customers (lower("Name"));
CREATE INDEX customers_location ON customers USING gist (location);
CREATE INDEX customers_country ON customers USING hash (country);

CREATE TABLE orders (
    order_no BIGINT GENERATED ALWAYS AS IDENTITY,
    customer_id INTEGER NOT NULL,
    placed DATE NOT NULL DEFAULT CURRENT_DATE,
    status order_status NOT NULL DEFAULT 'new',
    total NUMERIC(12,2) NOT NULL DEFAULT 0 CONSTRAINT orders_total_positive CHECK (total >= 0),
    shipped DATE,
    CONSTRAINT orders_pkey PRIMARY KEY (order_no),
    CONSTRAINT orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT orders_dates CHECK (shipped IS NULL OR shipped >= placed)
);
CREATE INDEX orders_open ON orders (placed) INCLUDE (total) WHERE status <> 'shipped';
CREATE UNIQUE INDEX orders_one_new ON orders (customer_id) WHERE status = 'new';
CREATE INDEX orders_shipped ON orders (shipped DESC NULLS LAST, placed NULLS FIRST);

CREATE TABLE order_lines (
    order_no BIGINT NOT NULL REFERENCES orders (order_no) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
    line_no SMALLINT NOT NULL,
    product VARCHAR(40) NOT NULL,
    qty INTEGER NOT NULL DEFAULT 1 CHECK (qty > 0),
    "unit ""price""" NUMERIC(10,2) NOT NULL,
    PRIMARY KEY (order_no, line_no),
    UNIQUE (order_no, product)
);

CREATE TABLE shipment_tracking_events_by_carrier_code (
    id INTEGER NOT NULL,
    parent_id INTEGER REFERENCES shipment_tracking_events_by_carrier_code (id) MATCH FULL,
    order_no BIGINT NOT NULL,
    line_no SMALLINT NOT NULL,
    note TEXT,
    PRIMARY KEY (id),
    FOREIGN KEY (order_no, line_no) REFERENCES order_lines (order_no, line_no) ON DELETE CASCADE
);
CREATE INDEX shipment_events_note ON shipment_tracking_events_by_carrier_code (order_no, line_no DESC, note);
